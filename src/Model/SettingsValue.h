// Reading values from the user's settings, which anyone can edit by hand: a value that is not what
// the key holds (not a finite number, not a Boolean) counts as absent.
#pragma once

#include <QVariant>

#include <optional>

namespace SettingsValue {

std::optional<double> finiteNumber(const QVariant& value);
// "true" or "false" in any case, or a finite number (non-zero is true).
std::optional<bool> boolean(const QVariant& value);

}
