// Checks on a message as drawn (DrawnText): all of it is there but the name in it, which is
// shortened in its middle.
#pragma once

#include <QStringList>
#include <gtest/gtest.h>

// `lines` were drawn for `message`, which names `name`: what comes before and after the name is
// drawn whole, and the name keeps its first and last two characters around an ellipsis. A message
// without the name is drawn whole. Blanks where a line was broken are not drawn, so blanks are
// not compared.
inline void expectWholeButTheName(const QStringList& lines, const QString& message, const QString& name)
{
    const QString drawn = lines.join(QString()).remove(u' ');
    const qsizetype at = message.indexOf(name);
    if (at < 0) {
        EXPECT_EQ(drawn, QString(message).remove(u' '));
        return;
    }
    const QString before = message.left(at).remove(u' '), after = message.mid(at + name.size()).remove(u' ');
    ASSERT_TRUE(drawn.startsWith(before) && drawn.endsWith(after))
        << "drawn: " << lines.join(" / ").toStdString() << "\nmessage: " << message.toStdString();
    const QString shown = drawn.mid(before.size(), drawn.size() - before.size() - after.size());
    EXPECT_TRUE(shown.startsWith(QString(name.left(2)).remove(u' '))
        && shown.endsWith(QString(name.right(2)).remove(u' ')) && shown.contains(u'…')
        && shown.size() < name.size())
        << shown.toStdString();
}
