// The editor's fonts. Sizes are in points, which are logical pixels here.
#pragma once

#include <QFont>

namespace Fonts {

enum class Design { standard, monospaced, rounded };

// The system sans font (rounded falls back to it) at the size and weight.
QFont system(double size, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

}
