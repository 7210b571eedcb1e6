#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

namespace reedwise {

// One AF_UNIX stream socket, owned: closed when this goes. A name is a file path, or with
// abstract set a name in the abstract namespace, spelt as Qt's local sockets spell it, so
// either end may be a QLocalSocket or QLocalServer.
class UnixSocket {
public:
    UnixSocket() = default;
    UnixSocket(UnixSocket&& other) noexcept;
    UnixSocket& operator=(UnixSocket&& other) noexcept;
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;
    ~UnixSocket();

    // A connection to a listener, made within timeoutMs; invalid when none answers.
    static UnixSocket connectTo(const QString& name, bool abstract, int timeoutMs);
    // A non-blocking listener; a path must be free, it is made readable by its owner only.
    // Invalid on failure, with the system's reason in error.
    static UnixSocket listenOn(const QString& name, bool abstract, QString* error);

    bool isValid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // Listener: a pending connection, non-blocking; invalid when none waits.
    UnixSocket accept() const;
    // The process at the other end runs as this user.
    bool peerIsThisUser() const;
    // Writes all of data within timeoutMs.
    bool writeAll(const QByteArray& data, int timeoutMs) const;
    // Reads one line (with its '\n') within timeoutMs; what came when the time ran out.
    QByteArray readLine(int timeoutMs) const;
    // What can be read now without waiting, up to limit bytes; end set once the other end
    // has closed.
    QByteArray readAvailable(bool* end,
                             qsizetype limit = std::numeric_limits<qsizetype>::max()) const;

private:
    explicit UnixSocket(int fd)
        : m_fd(fd) {}

    int m_fd = -1;
};

} // namespace reedwise
