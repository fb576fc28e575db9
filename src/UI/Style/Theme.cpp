/*
 * Holds the editor's named colours as function-local statics returned by reference, plus helpers
 * that make white or black at an opacity and replace a colour's alpha.
 */
#include "UI/Style/Theme.h"

namespace Theme {

namespace {
    QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
}

// Each colour is built on first use and shared afterwards.
const QColor& accent()
{
    static const QColor c = rgb(0.38, 0.85, 0.81);
    return c;
}
const QColor& card()
{
    static const QColor c = rgb(0.145, 0.157, 0.175);
    return c;
}
const QColor& cardHover()
{
    static const QColor c = rgb(0.175, 0.19, 0.21);
    return c;
}
const QColor& cardBorder()
{
    // The border is a faint white, built through white() rather than as an opaque grey, so it
    // lightens whatever card it sits on.
    static const QColor c = white(0.085);
    return c;
}
const QColor& panel()
{
    static const QColor c = rgb(0.082, 0.09, 0.1);
    return c;
}
const QColor& sidebar()
{
    static const QColor c = rgb(0.115, 0.125, 0.14);
    return c;
}
const QColor& text()
{
    static const QColor c = white(0.92);
    return c;
}
const QColor& textDim()
{
    static const QColor c = white(0.58);
    return c;
}
const QColor& hover()
{
    static const QColor c = white(0.05);
    return c;
}

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

// The colour is taken by value, so the caller's copy is untouched; the alpha is replaced, not
// multiplied, so accent at 0.16 has alpha 0.16 whatever alpha it had.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

}
