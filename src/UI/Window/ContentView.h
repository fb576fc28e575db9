// The main window's content: the device sidebar at the width the user dragged (kept in the
// settings as "sidebarWidth"), a one-point line with its drag grip, and the editor area, which shows
// the canvas of the selected device or, when there is none, the empty state.
#pragma once

#include "Platform/Uuid.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class DeviceSidebar;
class DividerHandle;
class RouterStore;

class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultSidebarWidth = 244;
    static constexpr double minSidebarWidth = 200;
    static constexpr double maxSidebarWidth = 420;

    explicit ContentView(RouterStore& store, QWidget* parent = nullptr);

    // The stored width, any finite number; 244 when none (or no finite number) is stored.
    static double storedSidebarWidth();
    static double clampedWidth(double width);
    // The width the sidebar is shown at.
    int sidebarWidth() const;

    DeviceSidebar* sidebar() const { return sidebar_; }
    DividerHandle* dividerHandle() const { return handle_; }
    // The canvas of the selected device or the empty state.
    QWidget* editor() const { return editor_; }
    // The device whose canvas is shown; none while the empty state is.
    const std::optional<Uuid>& shownID() const { return shownID_; }
    // Keeps what is being typed in the editor, as a click elsewhere would: the program is quitting.
    void finishEdits();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void setSidebarWidth(double width);
    void applySidebarWidth();
    void placeHandle(int sidebarWidth);
    void showSelection();

    RouterStore& store_;
    DeviceSidebar* sidebar_;
    DividerHandle* handle_;
    QWidget* editorArea_;
    QPointer<QWidget> editor_;
    std::optional<Uuid> shownID_;
    std::optional<double> dragStartWidth_;
};
