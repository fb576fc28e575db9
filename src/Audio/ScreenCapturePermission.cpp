/*
 * Hands a fixed system-settings URL to SettingsPane::open; nothing comes back.
 */
#include "Audio/ScreenCapturePermission.h"

#include "Audio/SettingsPane.h"

void ScreenCapturePermission::openSettings()
{
    SettingsPane::open("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
}
