// A picker whose closed box shows the chosen entry on one line, shortened with an ellipsis when it
// is wider than the box, where a plain one cuts the text off at the arrow. An entry may end in a
// note after its name (the note given as its data under noteRole): the note gives way first, so
// that the name shows as far as the box allows.
#pragma once

#include <QComboBox>

class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int noteRole = Qt::UserRole + 1;

    // `mode` is where a name too long for the box is shortened.
    explicit ElidedComboBox(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget* parent = nullptr);

    // The chosen entry as the closed box draws it.
    QString shownText() const;
    // The width the closed box gives that text.
    int labelWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int labelWidth(const QStyleOptionComboBox& option) const;
    QString shown(const QStyleOptionComboBox& option) const;

    Qt::TextElideMode mode_;
};
