// The per-source volume explanation with the driver install section, opened from a source card
// that shows no volume slider.
#pragma once

#include "UI/Controls/Popover.h"

class CanvasView;
class DriverInstallSection;

class GainInfoPopover : public Popover {
    Q_OBJECT
public:
    GainInfoPopover(CanvasView& canvas, QWidget* parent = nullptr);

    DriverInstallSection* installSection() const { return install_; }

private:
    DriverInstallSection* install_;
};
