// Fits a message to the room a view has for it by shortening only the names in it: a name in 「」,
// or a file name or path that the message names. A name is shortened in its middle, so that its
// start and end still tell which one it is, and the rest of the sentence (the outcome, the cause,
// a duration) stays whole. Only when even a very short name leaves the sentence too long for one
// line does the rest give way.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QFontMetrics;

namespace MessageFit {

// Where a name lies in a message: the text between 「 and 」 (without the marks), or a file name
// or path set off from the sentence around it.
struct Name {
    qsizetype start = 0;
    qsizetype length = 0;
    bool bracketed = false;
    bool operator==(const Name&) const = default;
};
QList<Name> names(const QString& message);

// How a paragraph may use its lines.
enum class Lines {
    // As many as the sentence needs, no name wider than a line and none broken over two.
    asNeeded,
    // As few as the sentence takes with its names a third of a line wide; the names get what
    // room those lines leave. For a status line that should stay low.
    fewest,
};

// The message on one line no wider than `width`.
QString oneLine(const QString& message, const QFontMetrics& metrics, int width);

// The message as the lines of a paragraph `width` wide, in the font: a line break in the message
// starts a new line; every line fits the width and no name is broken over two lines.
QStringList paragraph(const QString& message, const QFont& font, int width, Lines lines = Lines::asNeeded);

}
