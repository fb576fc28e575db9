// A push button in the platform's bordered look: a rounded, lightly filled plate with its title,
// at the small or the regular control size; the prominent style fills the plate with the accent.
// An optional symbol goes in front of the title. With the keyboard (in a popover) it shows the
// focus ring along the plate's edge.
#pragma once

#include <QAbstractButton>

class HoverFade;

class ControlButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { small, regular };
    enum class Style { bordered, prominent };

    explicit ControlButton(const QString& title, Size size = Size::small, Style style = Style::bordered,
        QWidget* parent = nullptr);

    void setSymbol(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QFont titleFont() const;
    int plateHeight() const;
    int symbolSide() const;

    Size size_;
    Style style_;
    QString symbol_;
    HoverFade* fade_;
};
