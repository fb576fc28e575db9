// The left column of the main window: a header with the scenes menu and the line under it that
// tells how the last scene operation went, one row per virtual device in
// the store's order, and a footer button that makes a new device. Rows keep their widgets while
// their device stays; only added and removed devices build or drop rows. Whatever selects another
// device scrolls its row into sight, and a selected row in sight stays wholly in sight when the
// list's room changes.
#pragma once

#include "Platform/Uuid.h"

#include <QWidget>

#include <vector>

class DeviceRow;
class PresetMenu;
class PresetMessageLine;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class RouterStore;

class DeviceSidebar : public QWidget {
    Q_OBJECT
public:
    explicit DeviceSidebar(RouterStore& store, QWidget* parent = nullptr);

    // The rows in list order.
    const std::vector<DeviceRow*>& rows() const { return rows_; }
    DeviceRow* row(const Uuid& id) const;
    PresetMenu* presetMenu() const { return presetMenu_; }
    PresetMessageLine* presetMessage() const { return presetMessage_; }
    QAbstractButton* newDeviceButton() const { return newDevice_; }
    QScrollArea* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void syncRows();
    void revealSelection();

    RouterStore& store_;
    PresetMenu* presetMenu_;
    PresetMessageLine* presetMessage_;
    QScrollArea* list_;
    QVBoxLayout* rowStack_;
    QAbstractButton* newDevice_;
    std::vector<DeviceRow*> rows_;
};
