// One virtual device in the sidebar: its ring icon, name, on/off pill, delete cross and level bar,
// which together select the device, and below them its overall volume. A config publication
// updates the row in place; a meter publication only sets its level bar.
#pragma once

#include "Model/VirtualDeviceConfig.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ElidedLabel;
class HoverFade;
class MeterBar;
class OnPill;
class QLabel;
class RouterStore;
class SymbolButton;
class VolumeSlider;

class DeviceRow : public QWidget {
    Q_OBJECT
public:
    DeviceRow(RouterStore& store, const VirtualDeviceConfig& cfg, QWidget* parent = nullptr);

    const Uuid& id() const { return cfg_.id; }
    const VirtualDeviceConfig& config() const { return cfg_; }

    // The store published a new copy of this device.
    void setConfig(const VirtualDeviceConfig& cfg);
    // The selection, the meters or the engine kind changed.
    void refreshSelection();
    void refreshLevel();
    void refreshMixer();

    bool isSelected() const;
    bool hovering() const;
    // The delete confirmation while it is open.
    QMessageBox* confirmation() const { return confirmation_; }
    // The context menu while it is open.
    QMenu* contextMenu() const { return contextMenu_; }
    // Opens the delete confirmation (the cross and the context menu's "删除").
    void confirmDelete();

    // Parts, for tests.
    QWidget* selectArea() const { return selectArea_; }
    OnPill* pill() const { return pill_; }
    SymbolButton* deleteButton() const { return deleteButton_; }
    MeterBar* meter() const { return meter_; }
    QWidget* volumeLine() const { return volumeLine_; }
    VolumeSlider* volumeSlider() const { return slider_; }
    QLabel* volumeText() const { return volumeText_; }
    QString shownName() const;
    ElidedLabel* nameLabel() const { return name_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void showConfig();
    void showVolume();
    double level() const;

    RouterStore& store_;
    VirtualDeviceConfig cfg_;
    HoverFade* hover_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMenu> contextMenu_;

    QWidget* selectArea_;
    QWidget* ring_;
    ElidedLabel* name_;
    OnPill* pill_;
    SymbolButton* deleteButton_;
    MeterBar* meter_;
    QWidget* volumeLine_;
    VolumeSlider* slider_;
    QLabel* volumeText_;
    bool mixer_ = false;
    bool shownSelected_ = false;
};
