/*
 * Each signal colour is built once, on its first call, as a function-local static and returned by
 * reference, so every caller shares the same object.
 */
#include "UI/Style/SystemColors.h"

namespace SystemColors {

const QColor& red()
{
    static const QColor c = QColor::fromRgbF(1.0f, 0.271f, 0.227f);
    return c;
}

const QColor& orange()
{
    static const QColor c = QColor::fromRgbF(1.0f, 0.624f, 0.039f);
    return c;
}

const QColor& green()
{
    static const QColor c = QColor::fromRgbF(0.188f, 0.82f, 0.345f);
    return c;
}

const QColor& label()
{
    // White at 85% opacity rather than opaque white.
    static const QColor c = QColor::fromRgbF(1, 1, 1, 0.85f);
    return c;
}

const QColor& secondaryLabel()
{
    static const QColor c = QColor::fromRgbF(0.922f, 0.922f, 0.961f, 0.6f);
    return c;
}

}
