/*
 * Shows a symbol as a fixed square pixmap whose side comes from SymbolButton::symbolSide for the
 * point size.
 */
#include "UI/SymbolLabel.h"

#include "UI/SymbolButton.h"
#include "UI/Symbols.h"

SymbolLabel::SymbolLabel(const QString& symbol, double points, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    const int side = SymbolButton::symbolSide(points);
    setPixmap(Symbols::pixmap(symbol, color, side));
    setFixedSize(side, side);
}
