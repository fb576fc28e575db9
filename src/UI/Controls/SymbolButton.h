// A borderless button: a symbol image, optionally followed by a text, in one colour, with no plate
// behind it. Its whole rectangle takes clicks; a press dims it. With the keyboard (in a popover) it
// shows the focus colour as a line under its label.
#pragma once

#include <QAbstractButton>

class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    // `points` is the font size the symbol is drawn at.
    SymbolButton(const QString& symbol, double points, const QColor& color, QWidget* parent = nullptr);

    void setSymbol(const QString& name);
    void setColor(const QColor& color);
    // A text after the symbol, `spacing` points away from it.
    void setLabel(const QString& text, const QFont& font, int spacing);
    // A frame larger than the drawing, the symbol centred in it.
    void setFrame(QSize size);

    const QString& symbol() const { return symbol_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The side of a symbol drawn at a font of that size.
    static int symbolSide(double points);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSize contentSize() const;

    QString symbol_;
    int side_;
    QColor color_;
    QFont labelFont_;
    int spacing_ = 0;
    QSize frame_;
};
