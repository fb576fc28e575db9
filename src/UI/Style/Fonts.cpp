#include "UI/Style/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace Fonts {

namespace {
    // Noto Sans CJK has real regular and bold faces for Chinese and Latin alike. A CJK fallback that
    // the font library picks may have a regular face only, which draws a semibold title's Chinese as
    // plain text beside bold Latin.
    QString cjkFamily(Design design)
    {
        return design == Design::monospaced ? QStringLiteral("Noto Sans Mono CJK SC")
                                            : QStringLiteral("Noto Sans CJK SC");
    }
}

QFont preferCjk(QFont font, Design design)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    families.removeAll(cjkFamily(design));
    families.prepend(cjkFamily(design));
    font.setFamilies(families);
    return font;
}

QFont system(double size, QFont::Weight weight, Design design)
{
    QFont font = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return preferCjk(font, design);
}

}
