// One copy of the program per user. The first copy holds a lock file and listens on a local socket,
// both named from the bundle identifier in the user's runtime folder (the socket in a short private
// folder when that folder's path leaves it no room); a later copy finds the lock taken, asks the
// first copy through the socket to bring its window forward, and ends. The check runs before the
// store exists: a store sweeps the program's devices, which would tear down the running copy's.
#pragma once

#include "App/InstanceSocketPlace.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the lock and the socket; `folder` holds both.
    SingleInstance(const QString& key, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether this copy may go on. False when another copy holds the lock; that copy has then been
    // asked to raise its window. A folder where no lock can be made lets every copy go on.
    bool acquire();
    // Gives up the lock and the socket, so that a new copy started now can take them.
    void release();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // Another copy was started and asks for this one's window.
    void raiseRequested();

private:
    // Where the socket is, when its folder may hold it (a short folder is made first when `make`);
    // none, and a line in the log ending in `otherwise`, when it may not.
    std::optional<InstanceSocketPlace> usablePlace(bool make, const char* otherwise) const;
    void listen();
    void askToRaise() const;

    QString key_;
    QString folder_;
    // The short folder this copy listens in, taken away again with the socket.
    QString listenFolder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
