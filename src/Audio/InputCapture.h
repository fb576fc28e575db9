// Captures a hardware input into a stereo ring: a device callback on the input device copies the
// first two channels of its first buffer (a mono device on both sides) into `ring`, from which
// the mixer callback takes the newest frames.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Audio/SampleRing.h"
#include "Platform/HardwareLayer.h"

class InputCapture {
public:
    static constexpr int ringFrames = 24000;
    static constexpr int cap = 4096; // the longest cycle the callback accepts

    // A placeholder (key "__none__" + slot, no device UID) is never started; its ring stays silent.
    InputCapture(std::string key, std::string deviceUID);
    // Stops and destroys a callback that still runs, so it never touches freed memory.
    ~InputCapture();
    InputCapture(const InputCapture&) = delete;
    InputCapture& operator=(const InputCapture&) = delete;

    // Registers and starts the callback; throws CAError. A failed start leaves nothing running.
    void start();
    // Stops the device with the callback and destroys it; does nothing when not running.
    void stop();

    const std::string key;
    const std::string deviceUID;
    ObjectID devID = kUnknownObject;
    std::optional<IOProcID> procID;
    SampleRing ring;

private:
    std::unique_ptr<float[]> scratch_; // cap stereo frames, used only by the callback
};
