/*
 * Keeps the reboot-needed flag in QSettings under one key; a missing or non-Boolean value reads as
 * false.
 */
#include "Model/DriverRebootFlag.h"

#include "Model/SettingsValue.h"

#include <QSettings>

namespace {
constexpr const char* key = "bn_16ch_reboot_needed";
}

bool DriverRebootFlag::stored()
{
    return SettingsValue::boolean(QSettings().value(key)).value_or(false);
}

void DriverRebootFlag::store(bool needed)
{
    SettingsValue::store(key, needed);
}
