// A symbol image shown as a still picture, at the size a font of `points` would give it.
#pragma once

#include <QLabel>

class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString& symbol, double points, const QColor& color, QWidget* parent = nullptr);
};
