// A message as a paragraph that fits its width: the names its maker marked in it are shortened in
// their middles and never broken over two lines, and the rest of the sentence stays whole, on as
// many lines as it needs (or, for a status line, as few as it can take). Its height follows its
// lines.
#pragma once

#include "UI/Controls/MessageFit.h"

#include <QHash>
#include <QWidget>

class MessageLabel : public QWidget {
    Q_OBJECT
public:
    MessageLabel(const QFont& font, const QColor& color,
        MessageFit::Lines lines = MessageFit::Lines::asNeeded, QWidget* parent = nullptr);

    // The text of the message as given.
    const QString& text() const { return text_; }
    void setMessage(const Message& message);
    // A sentence that names nothing.
    void setText(const QString& text);
    void setColor(const QColor& color);
    // Never more lines than that (0: as many as the message takes); past them the sentence gives
    // way.
    void setMaximumLines(int lines);
    // The lines as drawn at the current width, and them as one text.
    QStringList shownLines() const;
    QString shownText() const { return shownLines().join(u'\n'); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the message on one line, within the maximum width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    const QStringList& linesFor(int width) const; // width of the contents
    int heightOf(qsizetype lines) const;
    int naturalWidth() const;

    Message message_;
    QString text_; // the message's text
    QColor color_;
    MessageFit::Lines lines_;
    int maxLines_ = 0;
    mutable QHash<int, QStringList> laid_;
    mutable int natural_ = -1; // naturalWidth(), once known
};
