// A picker whose closed box shows the chosen entry on one line, shortened with an ellipsis when it
// is wider than the box, where a plain one cuts the text off at the arrow.
#pragma once

#include <QComboBox>

class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

    // The chosen entry as the closed box draws it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString shown(const QStyleOptionComboBox& option) const;

    Qt::TextElideMode mode_;
};
