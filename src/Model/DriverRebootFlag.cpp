#include "Model/DriverRebootFlag.h"

#include <QSettings>

namespace {
constexpr const char* key = "bn_16ch_reboot_needed";
}

bool DriverRebootFlag::stored()
{
    return QSettings().value(key, false).toBool();
}

void DriverRebootFlag::store(bool needed)
{
    QSettings settings;
    settings.setValue(key, needed);
    settings.sync();
}
