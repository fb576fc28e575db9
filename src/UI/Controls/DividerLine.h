// A one-point horizontal line across its parent's width, in the given colour.
#pragma once

#include <QColor>
#include <QWidget>

class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};
