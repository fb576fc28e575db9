// Screen and system-audio recording access, needed for process taps. Reading and asking for it is
// the store's; this only shows the user where to grant it.
#pragma once

namespace ScreenCapturePermission {

// Opens the screen-recording page of the system's privacy settings.
void openSettings();

}
