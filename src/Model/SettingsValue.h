// Reading values from the user's settings, which anyone can edit by hand: a value that is not what
// the key holds (not a finite number, not a Boolean) counts as absent. And writing them.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace SettingsValue {

std::optional<double> finiteNumber(const QVariant& value);
// "true" or "false" in any case, or a finite number (non-zero is true).
std::optional<bool> boolean(const QVariant& value);

// Stores the value and writes the settings file at once; a file that is replaced keeps its
// permission bits, owner and group (as far as the process may give them).
void store(const QString& key, const QVariant& value);

}
