// The editor's fonts. Sizes are in points, which are logical pixels here.
#pragma once

#include <QFont>

namespace Fonts {

enum class Design { standard, monospaced, rounded };

// The interface font (rounded falls back to it) at the size and weight.
QFont system(double size, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

// The font drawn in Noto Sans CJK (its monospaced cut for that design) where that is installed,
// in the font's own family otherwise.
QFont preferCjk(QFont font, Design design = Design::standard);
}
