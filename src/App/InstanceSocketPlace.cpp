#include "App/InstanceSocketPlace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

bool fitsAddress(const QString& path)
{
    // Room is kept for the two zero bytes of an abstract address, which Qt counts for every path.
    return size_t(QFile::encodeName(path).size()) + 2 <= sizeof(sockaddr_un::sun_path);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every spelling of one folder (through a link, with a trailing slash) names the same socket.
QString canonical(const QString& folder)
{
    const QString found = QFileInfo(folder).canonicalFilePath();
    return found.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : found;
}

// The key as a name part: letters, digits, dots and dashes, not too long for the address.
QString namePart(const QString& key)
{
    QString part = key.left(32);
    for (QChar& c : part) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    }
    return part;
}

}

InstanceSocketPlace InstanceSocketPlace::of(
    const QString& key, const QString& runtimeFolder, const QString& shortBase, uid_t owner)
{
    const QString folder = canonical(runtimeFolder);
    const QString inRuntime = QDir(folder).filePath(key + ".socket");
    if (fits(inRuntime))
        return { inRuntime, {} };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(key.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QFile::encodeName(folder));
    const QString shortFolder
        = QDir(shortBase).filePath(QStringLiteral("%1-%2-%3")
                                       .arg(namePart(key))
                                       .arg(owner)
                                       .arg(QString::fromLatin1(hash.result().toHex().left(16))));
    return { QDir(shortFolder).filePath(QStringLiteral("socket")), shortFolder };
}

bool InstanceSocketPlace::fits(const QString& socketPath)
{
    // A server open to its user only binds in a fresh folder beside the socket and moves it in.
    return fitsAddress(socketPath) && fitsAddress(QFileInfo(socketPath).path() + "/XXXXXX/s");
}

QString InstanceSocketPlace::problem(const QString& folder, uid_t owner)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("cannot look at %1: %2").arg(folder, errnoText(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 is a link").arg(folder);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2").arg(folder).arg(info.st_uid);
    if (info.st_mode & 077)
        return QStringLiteral("%1 is open to others (mode %2)")
            .arg(folder)
            .arg(info.st_mode & 07777, 4, 8, QChar(u'0'));
    return {};
}

QString InstanceSocketPlace::makePrivate(const QString& folder, uid_t owner)
{
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2").arg(folder, errnoText(errno));
    return problem(folder, owner);
}
