#include "App/SingleInstance.h"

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
    return QDir(folder_).filePath(key_ + ".socket");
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
        askToRaise(socketPath());
        return false;
    }
    Log::write("single instance: no lock in " + folder_.toStdString() + ", going on without one");
    lock_.reset();
    return true;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left there belongs to a copy that is gone.
    QLocalServer::removeServer(socketPath());
    if (!server_->listen(socketPath())) {
        Log::write("single instance: cannot listen on " + socketPath().toStdString());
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

void SingleInstance::askToRaise(const QString& socketPath)
{
    // Connecting is the whole request; the first copy may still be starting, then it stays as is.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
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
    if (lock_)
        lock_->unlock();
    lock_.reset();
}
