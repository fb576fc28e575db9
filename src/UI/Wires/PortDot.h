// A card's port dot: a 7-point circle in a 16×16 square that takes clicks. A click reports the
// port to the coordinator; a drag of 3 points or more reports its origin and locations instead;
// a secondary click opens the dot's menu. Holding Alt or Shift while dragging asks for a move.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class PortDragCoordinator;

class PortDot : public QWidget {
    Q_OBJECT
public:
    using MenuEntry = std::pair<QString, std::function<void()>>;

    PortDot(PortDragCoordinator* coordinator, QString id, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    bool connected() const { return connected_; }
    void setConnected(bool connected);
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Rebuilt by the card whenever its inputs change; read when the menu opens.
    void setMenu(std::vector<MenuEntry> menu) { menu_ = std::move(menu); }
    const std::vector<MenuEntry>& menu() const { return menu_; }
    // Stored, never called: taps go to the coordinator.
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

    // The menu of the last secondary click, while it is open (tests).
    QWidget* openMenu() const { return openMenu_; }

    static constexpr int side = 16;
    static constexpr double dragThreshold = 3;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void showMenu(QPoint global);

    QPointer<PortDragCoordinator> coordinator_;
    QString id_;
    bool connected_ = false;
    bool highlighted_ = false;
    std::vector<MenuEntry> menu_;
    std::function<void()> onTap_;
    QPointer<QWidget> openMenu_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressGlobal_;
};
