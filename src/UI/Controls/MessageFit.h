// Fits a message to the room a view has for it by shortening only the names its maker marked in
// it (a scene, a file, a device). A name is shortened in its middle, so that its start and end
// still tell which one it is, and the rest of the sentence (the outcome, the cause, a duration)
// stays whole. Only when even a very short name leaves the sentence too long for its lines does
// the rest give way.
//
// Every width is the one a text layout gives the text, the layout the views draw with, so a
// message that fits is drawn as it was fitted.
#pragma once

#include "Model/Message.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace MessageFit {

// How a paragraph may use its lines.
enum class Lines {
    // As many as the sentence needs, no name wider than a line and none broken over two.
    asNeeded,
    // As few as the sentence takes with its names a third of a line wide; the names get what
    // room those lines leave. For a status line that should stay low.
    fewest,
};

// The message on one line no wider than `width` in the font.
QString oneLine(const Message& message, const QFont& font, int width);

// The message as the lines of a paragraph `width` wide in the font: a line break in the message
// starts a new line; every line fits the width, no name is broken over two lines and no number
// is parted from the word after it that it counts. With `maxLines`, never more lines than that:
// the last one ends in an ellipsis when the sentence would need more.
QStringList paragraph(
    const Message& message, const QFont& font, int width, Lines lines = Lines::asNeeded, int maxLines = 0);

// The narrowest width at which paragraph() shortens no name and breaks no line the message does
// not break itself.
int naturalWidth(const Message& message, const QFont& font);
}
