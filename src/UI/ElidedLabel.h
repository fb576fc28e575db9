// A one-line text that never wraps: when it does not fit, it is shortened with an ellipsis at the
// end or in the middle.
#pragma once

#include <QWidget>

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QFont& font, const QColor& color, Qt::TextElideMode mode = Qt::ElideRight,
        QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // The text as currently drawn.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
    Qt::TextElideMode mode_;
};
