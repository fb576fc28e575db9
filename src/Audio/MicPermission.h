// Microphone access, needed to capture hardware input devices.
#pragma once

#include <functional>

namespace MicPermission {

// Asks the platform for microphone access; the completion runs once, on the main queue.
void request(std::function<void(bool granted)> completion);

// Opens the microphone page of the system's privacy settings.
void openSettings();

}
