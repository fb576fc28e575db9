// Where the single-instance socket of one runtime folder lives. A local socket's path has room for
// little more than a hundred bytes, so a runtime folder deep enough to leave no room for the name
// puts the socket in a private folder of this user under a short base instead. That folder is named
// from the key, the user and the runtime folder: every copy started with the same runtime folder
// finds the socket there, and no other runtime folder or user shares it.
#pragma once

#include <QString>

#include <sys/types.h>
#include <unistd.h>

struct InstanceSocketPlace {
    // The socket.
    QString path;
    // The short folder holding it, which must be private to the user; empty when the socket sits in
    // the runtime folder itself.
    QString privateFolder;

    static InstanceSocketPlace of(const QString& key, const QString& runtimeFolder,
        const QString& shortBase = QStringLiteral("/tmp"), uid_t owner = ::geteuid());

    // Whether a local server can listen on the path and a client reach it there.
    static bool fits(const QString& socketPath);

    // What keeps the folder from holding the socket: empty when it is a real folder (not a link) of
    // `owner` that nobody else may enter.
    static QString problem(const QString& folder, uid_t owner);
    // Makes the folder, open to its owner only, when it is not there; then as problem().
    static QString makePrivate(const QString& folder, uid_t owner);
};
