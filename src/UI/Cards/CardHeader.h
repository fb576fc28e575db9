// The 16-point header line of pair and monitor cards: a semibold title, a flexible gap and the
// card's controls, ending in its remove button.
#pragma once

#include <QWidget>

#include <functional>

class ElidedLabel;
class QHBoxLayout;
class SymbolButton;

class CardHeader : public QWidget {
    Q_OBJECT
public:
    explicit CardHeader(QWidget* parent = nullptr);

    ElidedLabel* title() const { return title_; }
    // Controls go after the gap, in the order added.
    void addControl(QWidget* control);
    // The remove button: "xmark" in a 14-point box with the tooltip, calling the action.
    SymbolButton* addRemoveButton(const QString& toolTip, std::function<void()> onClick);

private:
    ElidedLabel* title_;
    QHBoxLayout* line_;
};
