#include "host/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace reedwise {

namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
const QByteArray activatedReply = QByteArrayLiteral("activated\n");
// Holding the lock takes a connect and a listen; a holder slower than this is hung.
constexpr int lockWaitMs = 3000;

} // namespace

SingleInstance::SingleInstance(const QString& runtimeDirectory, const QString& name,
                               QObject* parent)
    : QObject(parent) {
    if (runtimeDirectory.isEmpty()) {
        m_problem = QStringLiteral("XDG_RUNTIME_DIR is not set");
        return;
    }
    const QFileInfo directory(runtimeDirectory);
    if (!directory.isDir()) {
        m_problem = QStringLiteral("runtime directory %1 does not exist").arg(runtimeDirectory);
        return;
    }
    const QString base = QDir(runtimeDirectory).absoluteFilePath(name);
    m_socketPath = base + QStringLiteral(".socket");

    QLockFile lock(base + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs)) {
        m_problem =
            lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("another start holds %1.lock").arg(base)
                : QStringLiteral("cannot write to runtime directory %1").arg(runtimeDirectory);
        return;
    }

    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(m_socketPath);
    if (client->waitForConnected(lockWaitMs)) {
        m_client = std::move(client);
        m_role = Role::secondary;
        return;
    }
    becomePrimary();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::becomePrimary() {
    // Nobody answers on the socket: whatever file is there was left by a process that died.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_problem =
            QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server->errorString());
        m_server.reset();
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_role = Role::primary;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == activateRequest) {
                emit activationRequested();
                socket->write(activatedReply);
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::activatePrimary(int timeoutMs) {
    if (m_role != Role::secondary) {
        return false;
    }
    m_client->write(activateRequest);
    if (!m_client->waitForBytesWritten(timeoutMs)) {
        return false;
    }
    QByteArray reply;
    while (!reply.endsWith('\n') && m_client->waitForReadyRead(timeoutMs)) {
        reply += m_client->readAll();
    }
    return reply == activatedReply;
}

QString SingleInstance::runtimeDirectoryFromEnvironment() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

} // namespace reedwise
