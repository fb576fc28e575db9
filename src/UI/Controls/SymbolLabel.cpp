/*
 * Renders the symbol once into a pixmap, at the side SymbolButton gives the same point size, and
 * fixes the label to that square.
 */
#include "UI/Controls/SymbolLabel.h"

#include "UI/Controls/SymbolButton.h"
#include "UI/Style/Symbols.h"

SymbolLabel::SymbolLabel(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    const int side = SymbolButton::symbolSide(points);
    setPixmap(Symbols::pixmap(symbol, color, side));
    setFixedSize(side, side);
}
