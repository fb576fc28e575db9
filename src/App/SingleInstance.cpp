#include "App/SingleInstance.h"

#include "App/InstanceSocketPlace.h"
#include "Audio/Log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {
constexpr int answerWaitMs = 1000;
}

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent)
    , key_(key)
    , folder_(folder)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPath() const
{
    return QDir(folder_).filePath(key_ + ".lock");
}
QString SingleInstance::socketPath() const
{
    return InstanceSocketPlace::of(key_, folder_).path;
}

bool SingleInstance::acquire()
{
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(lockPath());
    // A lock is stale only when its process is gone, never because it is old: the first copy may
    // run for weeks.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return true;
    }
    if (lock_->error() == QLockFile::LockFailedError) {
        lock_.reset();
        askToRaise();
        return false;
    }
    Log::write("single instance: no lock in " + folder_.toStdString() + ", going on without one");
    lock_.reset();
    return true;
}

std::optional<InstanceSocketPlace> SingleInstance::usablePlace(bool make, const char* otherwise) const
{
    InstanceSocketPlace place = InstanceSocketPlace::of(key_, folder_);
    if (place.privateFolder.isEmpty())
        return place;
    const QString problem = make ? InstanceSocketPlace::makePrivate(place.privateFolder, ::geteuid())
                                 : InstanceSocketPlace::problem(place.privateFolder, ::geteuid());
    if (problem.isEmpty())
        return place;
    Log::write("single instance: " + problem.toStdString() + ", " + otherwise);
    return std::nullopt;
}

void SingleInstance::listen()
{
    const auto place = usablePlace(true, "not listening");
    if (!place)
        return;
    listenFolder_ = place->privateFolder;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left there belongs to a copy that is gone.
    QLocalServer::removeServer(place->path);
    if (!server_->listen(place->path)) {
        Log::write("single instance: cannot listen on " + place->path.toStdString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit raiseRequested();
        }
    });
}

void SingleInstance::askToRaise() const
{
    const auto place = usablePlace(false, "not asking the running copy");
    if (!place)
        return;
    // Connecting is the whole request; the first copy may still be starting, then it stays as is.
    QLocalSocket socket;
    socket.connectToServer(place->path);
    if (socket.waitForConnected(answerWaitMs))
        socket.waitForDisconnected(answerWaitMs);
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    // Gone when empty, as the socket went with the server.
    if (!listenFolder_.isEmpty())
        QDir().rmdir(listenFolder_);
    listenFolder_.clear();
    if (lock_)
        lock_->unlock();
    lock_.reset();
}
