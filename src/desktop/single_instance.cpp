#include "single_instance.hpp"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <iostream>
#include <unistd.h>

#include "app_identity.hpp"

namespace kovrane::desktop {

namespace {

constexpr QByteArrayView kShow = "show\n";

QString socket_path() {
    // The runtime folder is the user's own (0700); the uid keeps names apart where
    // it falls back to a shared temporary folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/%1-%2.socket").arg(QString::fromLatin1(kIdentifier)).arg(::getuid());
}

}  // namespace

SingleInstance::SingleInstance(const QString& data_dir)
    : lock_(data_dir + QStringLiteral("/instance.lock")), socket_path_(socket_path()) {
    // Never stale by age: a long-running instance keeps its lock. A lock whose
    // process is gone is still taken over (Qt checks the recorded process).
    lock_.setStaleLockTime(0);
}

SingleInstance::Start SingleInstance::start() {
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) return hand_over();
        std::cerr << "kovrane: 실행 잠금 파일을 만들 수 없습니다: " << lock_.fileName().toStdString() << '\n';
        return Start::Failed;
    }
    // A socket left by a crashed instance would make listen() fail.
    QLocalServer::removeServer(socket_path_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socket_path_)) {
        // The program still runs; only later starts cannot reach it.
        std::cerr << "kovrane: " << server_.errorString().toStdString() << '\n';
        return Start::Primary;
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
    return Start::Primary;
}

SingleInstance::Start SingleInstance::hand_over() {
    // The running instance may hold the lock a moment before it listens.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socket_path_);
        if (socket.waitForConnected(1000)) {
            socket.write(kShow.data(), kShow.size());
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return Start::HandedOver;
        }
        QThread::msleep(250);
    }
    std::cerr << "kovrane: 이미 실행 중인 Kovrane이 응답하지 않습니다\n";
    return Start::Failed;
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("show")) Q_EMIT show_requested();
        });
    }
}

}  // namespace kovrane::desktop
