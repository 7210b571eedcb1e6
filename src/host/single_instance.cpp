#include "host/single_instance.h"

#include "host/instance_request.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reedwise {

namespace {

// Holding the lock takes a connect and a listen; a holder slower than this is hung.
constexpr int lockWaitMs = 3000;

// The type bits of what is at path, without following a link; S_IFSOCK also when nothing is
// there, since a socket may then be made.
mode_t fileType(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return errno == ENOENT ? S_IFSOCK : 0;
    }
    return status.st_mode & S_IFMT;
}

bool isRegularOrMissing(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 ? errno == ENOENT
                                                                      : S_ISREG(status.st_mode);
}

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
    // The same name for every start in this runtime directory, apart for other users.
    m_abstractName = QStringLiteral("%1.%2.%3")
                         .arg(name, QString::number(::geteuid()),
                              QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(base),
                                                                           QCryptographicHash::Sha1)
                                                      .toHex()
                                                      .left(16)));

    const QString lockPath = base + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // Something other than a lock file in its place would look held until the wait ran out.
    const bool locked = isRegularOrMissing(lockPath) && lock.tryLock(lockWaitMs);
    if (!locked && lock.error() == QLockFile::LockFailedError) {
        m_problem = QStringLiteral("another start holds %1.lock").arg(base);
        return;
    }
    // Whichever socket answers, even when the directory no longer takes files.
    if (reach(m_socketPath, false) || reach(m_abstractName, true)) {
        return;
    }
    // Only a socket left by a process that died may be replaced; a directory, a file or a
    // link in its place is not ours to remove.
    if (locked && fileType(m_socketPath) == S_IFSOCK && listenOn(m_socketPath, false)) {
        return;
    }
    // The directory takes no files, or the socket's place is taken: the abstract socket, a
    // lock by itself, guards instead; a start that lost the race to it asks the winner.
    if (!listenOn(m_abstractName, true)) {
        reach(m_abstractName, true);
    }
}

SingleInstance::~SingleInstance() {
    stopListening();
}

void SingleInstance::stopListening() {
    m_connections.clear();
    m_incoming.reset();
    m_server = UnixSocket();
    // As a local server does when it closes: the next start finds no socket to try.
    if (!m_listenedPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_listenedPath).constData());
        m_listenedPath.clear();
    }
}

bool SingleInstance::reach(const QString& name, bool abstract) {
    UnixSocket client = UnixSocket::connectTo(name, abstract, lockWaitMs);
    if (!client.isValid()) {
        return false;
    }
    // Only a process of this user may raise the window or be asked to: an abstract socket
    // has no file modes to keep others out.
    if (!client.peerIsThisUser()) {
        m_foreign = true;
        return false;
    }
    m_client = std::move(client);
    m_role = Role::secondary;
    return true;
}

bool SingleInstance::listenOn(const QString& name, bool abstract) {
    if (!abstract) {
        // Checked by the caller to be a socket nobody answers on, or nothing.
        ::unlink(QFile::encodeName(name).constData());
    }
    QString error;
    UnixSocket server = UnixSocket::listenOn(name, abstract, &error);
    if (!server.isValid()) {
        m_problem = m_foreign ? QStringLiteral("another user's process listens on %1").arg(name)
                              : QStringLiteral("cannot listen on %1: %2").arg(name, error);
        return false;
    }
    m_problem.clear();
    m_server = std::move(server);
    m_listenedPath = abstract ? QString() : name;
    m_incoming = std::make_unique<QSocketNotifier>(m_server.descriptor(), QSocketNotifier::Read);
    connect(m_incoming.get(), &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    m_role = Role::primary;
    return true;
}

void SingleInstance::onNewConnection() {
    for (UnixSocket socket = m_server.accept(); socket.isValid(); socket = m_server.accept()) {
        if (!socket.peerIsThisUser()) {
            continue; // closed as it goes
        }
        m_connections.push_back({std::move(socket), nullptr, {}});
        auto connection = std::prev(m_connections.end());
        connection->readable = std::make_unique<QSocketNotifier>(connection->socket.descriptor(),
                                                                 QSocketNotifier::Read);
        connect(connection->readable.get(), &QSocketNotifier::activated, this, [this, connection] {
            bool end = false;
            // Never more than one byte past the longest request.
            connection->received += connection->socket.readAvailable(
                &end, InstanceRequest::maxLineBytes + 1 - connection->received.size());
            const qsizetype newline = connection->received.indexOf('\n');
            // A line longer than any request is not one: the rest is not read.
            const bool tooLong =
                newline < 0 && connection->received.size() > InstanceRequest::maxLineBytes;
            if (newline < 0 && !end && !tooLong) {
                return;
            }
            const InstanceRequest request =
                newline < 0 ? InstanceRequest{}
                            : InstanceRequest::parse(connection->received.left(newline + 1));
            if (request.kind != InstanceRequest::Kind::invalid) {
                emit activationRequested();
                if (request.kind == InstanceRequest::Kind::openSetup) {
                    emit setupOpenRequested(request.path);
                }
                connection->socket.writeAll(QByteArray(instanceReply), lockWaitMs);
            }
            // The notifier that called goes at the next turn, not under its own call.
            connection->readable->setEnabled(false);
            connection->readable.release()->deleteLater();
            m_connections.erase(connection);
        });
    }
}

bool SingleInstance::activatePrimary(int timeoutMs, const QString& setupPath) {
    if (m_role != Role::secondary) {
        return false;
    }
    QByteArray reply;
    if (m_client.writeAll(InstanceRequest::line(setupPath), timeoutMs)) {
        reply = m_client.readLine(timeoutMs);
    }
    if (reply == instanceReply) {
        return true;
    }
    // A hung or foreign listener must not keep the user from the program.
    m_client = UnixSocket();
    m_role = Role::unguarded;
    m_problem = QStringLiteral("the running instance did not answer within %1 ms").arg(timeoutMs);
    return false;
}

QString SingleInstance::runtimeDirectoryFromEnvironment() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

} // namespace reedwise
