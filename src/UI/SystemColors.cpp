/*
 * Builds red and orange once on first call and returns the shared colour.
 */
#include "UI/SystemColors.h"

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

}
