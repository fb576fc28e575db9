// The invisible grip over the line between the sidebar and the editor: a resize cursor, a tooltip,
// horizontal drags and double clicks. Drags are measured in the window's coordinates, because the
// grip itself moves with the line it is dragging.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class DividerHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 9;

    explicit DividerHandle(QWidget* parent = nullptr);

    // The horizontal distance since the press, for every move once the pointer went 1 point.
    std::function<void(double translation)> onDragChanged;
    std::function<void()> onDragEnded;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QPointF inWindow(const QMouseEvent& e) const;

    std::optional<QPointF> pressedAt_; // window coordinates
    bool dragging_ = false;
};
