/*
 * Reads hand-editable settings values into optionals, where a wrong type, unparseable text or a
 * non-finite number becomes nullopt. Writes go through QSettings and are synced at once.
 * Afterwards the owner and group the file had before the write are put back when they were
 * readable.
 */
#include "Model/SettingsValue.h"

#include "Platform/FileOwnership.h"

#include <QSettings>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsValue {

std::optional<double> finiteNumber(const QVariant& value)
{
    // A Bool variant is refused as a number, so true never reads as 1.
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<bool> boolean(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numeric text follows the words: "0" is false, "2.5" is true, and "nan" gives nullopt.
    if (const auto number = finiteNumber(value))
        return *number != 0;
    return std::nullopt;
}

void store(const QString& key, const QVariant& value)
{
    QSettings settings;
    const std::filesystem::path file = settings.fileName().toStdString();
    const auto ownership = FileOwnership::of(file, FileOwnership::Whose::anyone);
    settings.setValue(key, value);
    settings.sync();
    // Qt hands on the permission bits of the file it replaces, not its owner and group.
    if (!ownership)
        return;
    // O_NOFOLLOW keeps a symlink at the path from being followed. Ownership is applied only to a
    // regular file whose owner or group differs.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && (info.st_uid != ownership->owner || info.st_gid != ownership->group))
        ownership->applyTo(fd);
    ::close(fd);
}

}
