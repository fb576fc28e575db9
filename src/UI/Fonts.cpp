/*
 * Starts from the system's general font, or its fixed font for monospaced, so the rounded design
 * gets the general one.
 */
#include "UI/Fonts.h"

#include <QFontDatabase>

namespace Fonts {

QFont system(double size, QFont::Weight weight, Design design)
{
    QFont font = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Rounded to whole pixels and at least 1, so a size of 0.4 still gives 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

}
