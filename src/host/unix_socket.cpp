#include "host/unix_socket.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace reedwise {

namespace {

// The address and its length; false when the name does not fit.
bool addressOf(const QString& name, bool abstract, sockaddr_un* address, socklen_t* length) {
    const QByteArray bytes = QFile::encodeName(name);
    *address = {};
    address->sun_family = AF_UNIX;
    const size_t skip = abstract ? 1 : 0; // the abstract namespace starts with a NUL
    if (bytes.isEmpty() || size_t(bytes.size()) + skip >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path + skip, bytes.constData(), size_t(bytes.size()));
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + skip + size_t(bytes.size()) +
                        (abstract ? 0 : 1));
    return true;
}

// Waits for events on fd until the deadline; false when it passed first.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (result >= 0 || errno != EINTR) {
            return result > 0;
        }
    }
}

} // namespace

UnixSocket::UnixSocket(UnixSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UnixSocket::~UnixSocket() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

UnixSocket UnixSocket::connectTo(const QString& name, bool abstract, int timeoutMs) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!addressOf(name, abstract, &address, &length)) {
        return {};
    }
    // Blocking for the connect alone: a listener whose backlog is full makes it wait, and the
    // send timeout bounds that wait (a non-blocking connect would fail at once instead).
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const timeval bound{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (!socket.isValid() ||
        ::setsockopt(socket.m_fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound) != 0 ||
        ::connect(socket.m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        return {};
    }
    const int flags = ::fcntl(socket.m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(socket.m_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return {};
    }
    return socket;
}

UnixSocket UnixSocket::listenOn(const QString& name, bool abstract, QString* error) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!addressOf(name, abstract, &address, &length)) {
        *error = QStringLiteral("the name is too long");
        return {};
    }
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isValid() ||
        ::bind(socket.m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (!abstract && ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0) ||
        ::listen(socket.m_fd, SOMAXCONN) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        if (socket.isValid() && !abstract) {
            ::unlink(address.sun_path);
        }
        return {};
    }
    return socket;
}

UnixSocket UnixSocket::accept() const {
    return UnixSocket(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

bool UnixSocket::peerIsThisUser() const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
}

bool UnixSocket::writeAll(const QByteArray& data, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::send(m_fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            if (!waitFor(m_fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

QByteArray UnixSocket::readLine(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray line;
    bool end = false;
    while (!line.endsWith('\n') && !end && waitFor(m_fd, POLLIN, deadline)) {
        line += readAvailable(&end);
    }
    return line;
}

QByteArray UnixSocket::readAvailable(bool* end, qsizetype limit) const {
    QByteArray data;
    char buffer[256];
    *end = false;
    while (data.size() < limit) {
        const ssize_t got = ::recv(
            m_fd, buffer, size_t(std::min<qsizetype>(sizeof buffer, limit - data.size())), 0);
        if (got > 0) {
            data.append(buffer, got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            *end = got == 0 || errno != EAGAIN;
            return data;
        }
    }
    return data;
}

} // namespace reedwise
