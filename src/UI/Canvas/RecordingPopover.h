// The outcome of the last recording request under the record button, with the way to the files.
#pragma once

#include "Model/Message.h"
#include "UI/Controls/Popover.h"

class ControlButton;
class MessageLabel;
class RouterStore;

class RecordingPopover : public Popover {
    Q_OBJECT
public:
    // The widest the message gets: a longer one wraps, and a file name or path in it wider than a
    // line is shortened.
    static constexpr int messageWidth = 360;

    RecordingPopover(RouterStore& store, QWidget* parent = nullptr);

    void setMessage(const Message& message);
    QString message() const;

    ControlButton* revealButton() const { return reveal_; }
    ControlButton* folderButton() const { return folder_; }

private:
    MessageLabel* message_;
    ControlButton* reveal_;
    ControlButton* folder_;
};
