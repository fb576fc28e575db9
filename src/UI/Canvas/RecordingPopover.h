// The outcome of the last recording request under the record button, with the way to the files.
#pragma once

#include "UI/Controls/Popover.h"

class ControlButton;
class RouterStore;
class StyledLabel;

class RecordingPopover : public Popover {
    Q_OBJECT
public:
    RecordingPopover(RouterStore& store, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

    ControlButton* revealButton() const { return reveal_; }
    ControlButton* folderButton() const { return folder_; }

private:
    StyledLabel* message_;
    ControlButton* reveal_;
    ControlButton* folder_;
};
