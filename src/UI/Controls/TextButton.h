// A plain button that is only its text, in one font and colour; a press dims it.
#pragma once

#include <QAbstractButton>

class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};
