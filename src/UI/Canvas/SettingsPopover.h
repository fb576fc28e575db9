// The device settings under the header's settings button: clock device, recordings folder, launch
// at login, muting the sources, the driver needed for per-source volume, splitting the device by
// source, and the UID of the device other applications record from. Rebuilt from the store's
// publications while it stays open.
#pragma once

#include "UI/Controls/Popover.h"

#include <string>
#include <vector>

class CanvasView;
class DriverInstallSection;
class ElidedComboBox;
class ElidedLabel;
class StyledLabel;
class SymbolButton;
class ToggleSwitch;
class ControlButton;

class SettingsPopover : public Popover {
    Q_OBJECT
public:
    SettingsPopover(CanvasView& canvas, QWidget* parent = nullptr);

    ElidedComboBox* clockPicker() const { return clockPicker_; }
    StyledLabel* folderPath() const { return folderPath_; }
    ControlButton* openFolderButton() const { return openFolder_; }
    ToggleSwitch* launchSwitch() const { return launchSwitch_; }
    // The store's login-item message, or the hint when there is none.
    StyledLabel* launchNote() const { return launchNote_; }
    ToggleSwitch* muteSwitch() const { return muteSwitch_; }
    // The per-source volume section, shown while no loopback driver is installed.
    QWidget* perSourceSection() const { return perSource_; }
    DriverInstallSection* installSection() const { return install_; }
    SymbolButton* splitButton() const { return split_; }
    // The aggregate device's UID ("—" when there is none), shortened in the middle to fit.
    ElidedLabel* uidLabel() const { return uidLabel_; }

private:
    void refresh();
    void refreshClockEntries();

    CanvasView& canvas_;
    ElidedComboBox* clockPicker_;
    std::vector<std::string> clockUIDs_; // the picker's entries, in order
    StyledLabel* folderPath_;
    ControlButton* openFolder_;
    ToggleSwitch* launchSwitch_;
    StyledLabel* launchNote_;
    ToggleSwitch* muteSwitch_;
    QWidget* perSource_;
    DriverInstallSection* install_;
    SymbolButton* split_;
    ElidedLabel* uidLabel_;
};
