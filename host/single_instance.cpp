#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace kesto::host {

SingleInstanceGuard::SingleInstanceGuard(const QString& name, QObject* parent) : QObject(parent) {
    // Session-local: the name is per user, like the "Local\" namespace.
    const QByteArray id = QCryptographicHash::hash(name.toUtf8() + QByteArray::number(getuid()), QCryptographicHash::Sha256)
                              .toHex().left(24);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    base_ = QDir(dir).filePath(QStringLiteral("kesto-v2-") + QString::fromLatin1(id));
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire() {
    lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) return Result::alreadyRunning;
        lock_.reset();
        return Result::unavailable;
    }
    server_ = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(base_ + QStringLiteral(".sock"));
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(base_ + QStringLiteral(".sock"))) {
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains("activate")) emit activationRequested();
                    s->disconnectFromServer();
                });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    return Result::acquired;
}

bool SingleInstanceGuard::notifyFirstInstance() {
    QLocalSocket s;
    s.connectToServer(base_ + QStringLiteral(".sock"));
    if (!s.waitForConnected(2000)) return false;
    s.write("activate\n");
    s.waitForBytesWritten(2000);
    s.waitForDisconnected(1000);
    return true;
}

}  // namespace kesto::host
