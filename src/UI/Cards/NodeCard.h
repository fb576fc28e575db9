// The common frame of every canvas card: padding, a rounded background and border that light up
// under the pointer, and an accent border while the card is active. Cards put their rows into
// `body()`.
#pragma once

#include <QWidget>

#include <utility>

class HoverFade;
class QVBoxLayout;

class NodeCard : public QWidget {
    Q_OBJECT
public:
    explicit NodeCard(QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    bool hovering() const;
    // The colours as currently drawn (they fade while the hover changes).
    QColor fillColor() const;
    QColor borderColor() const;

    // The card's rows, inside an 11-point padding.
    QVBoxLayout* body() const { return body_; }

protected:
    // Runs a copy of one of the card's actions: the store call inside may hand the card new inputs,
    // replacing the action while it runs.
    template <typename F, typename... Args> static void run(const F& action, Args&&... args)
    {
        if (F copy = action)
            copy(std::forward<Args>(args)...);
    }

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QVBoxLayout* body_;
    HoverFade* fade_;
    bool active_ = false;
};
