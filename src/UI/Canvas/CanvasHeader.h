// The title row of a device's canvas: the device name with its rename field, the record button
// with the running time and the recording popover, the settings button with the device settings
// popover, and the switch that turns the device on or off.
#pragma once

#include "Model/ReferenceDate.h"
#include "Model/StoreClock.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CanvasView;
class ElidedLabel;
class QLineEdit;
class RecordingPopover;
class SettingsPopover;
class SymbolButton;
class ToggleSwitch;

class CanvasHeader : public QWidget {
    Q_OBJECT
public:
    CanvasHeader(CanvasView& canvas, QWidget* parent = nullptr);
    ~CanvasHeader() override;

    // Hands the rename text to the store unless it is empty, equals the current name or the device
    // is gone. Cleaning the text up is the store's.
    void commitName();
    // Ends a rename under way keeping what was typed, as Return or a click elsewhere does; also
    // when the program quits.
    void finishRename();
    // Minutes and seconds from `since` to `now`, "%02d:%02d", without an hour field.
    static QString elapsed(Date since, Date now);

    // Rename state: the field is shown instead of the name while renaming.
    bool renaming() const { return renaming_; }
    QString nameDraft() const;
    bool nameFocused() const;

    bool showSettings() const { return settingsPopover() != nullptr; }
    void setShowSettings(bool show);

    ElidedLabel* nameLabel() const { return nameLabel_; }
    QLineEdit* nameField() const { return nameField_; }
    SymbolButton* renameButton() const { return renameButton_; }
    SymbolButton* recordButton() const { return recordButton_; }
    SymbolButton* settingsButton() const { return settingsButton_; }
    ToggleSwitch* enableSwitch() const { return enableSwitch_; }
    RecordingPopover* recordingPopover() const;
    SettingsPopover* settingsPopover() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void configChanged();
    void recordingChanged();
    void messageChanged();
    void openWaitingMessage();
    void beginRename();
    void endRename();
    void restartTicks();

    CanvasView& canvas_;
    ElidedLabel* nameLabel_;
    SymbolButton* renameButton_;
    QLineEdit* nameField_;
    SymbolButton* recordButton_;
    SymbolButton* settingsButton_;
    ToggleSwitch* enableSwitch_;
    QPointer<RecordingPopover> recordingPopover_;
    QPointer<SettingsPopover> settings_;
    bool renaming_ = false;
    QString shownName_; // the config's name at the last publication
    // While a recording runs: the step to the next whole second, then one tick a second.
    std::unique_ptr<StoreClock::Timer> alignTick_;
    std::unique_ptr<StoreClock::Timer> tick_;
};
