#pragma once

#include "host/unix_socket.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>
#include <memory>

class QSocketNotifier;

namespace reedwise {

// Keeps one Reedwise per user: the first start listens on a local socket in the user's runtime
// directory, a later start asks it to raise its window and ends. A socket left behind by a
// killed process answers nothing and is replaced; a short lock around the check keeps two
// simultaneous starts from both becoming the first. Where the directory takes no files or
// something else holds the socket's place, an abstract socket named after the directory and
// the user guards instead; every start asks both, so no two starts ever both listen.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process runs the window and answers later starts
        secondary, // another process runs it: call activatePrimary and end
        unguarded, // no usable runtime directory: run without the guard (problem() says why)
    };

    // runtimeDirectory is normally $XDG_RUNTIME_DIR; empty means there is none.
    explicit SingleInstance(const QString& runtimeDirectory, const QString& name,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    QString problem() const { return m_problem; }
    QString socketPath() const { return m_socketPath; }

    // Secondary only: asks the running instance to raise its window, and to open the setup
    // file at setupPath (absolute) when one is given. True once it has confirmed within
    // timeoutMs; otherwise the listener is hung or foreign, and this start becomes unguarded
    // (problem() says why) and opens its own window.
    bool activatePrimary(int timeoutMs, const QString& setupPath = QString());

    // $XDG_RUNTIME_DIR, or empty when it is not set.
    static QString runtimeDirectoryFromEnvironment();

signals:
    // Primary: a later start asked for the window.
    void activationRequested();
    // Primary: a later start asked for the window and gave this setup file (an absolute
    // path) to open; activationRequested came just before.
    void setupOpenRequested(const QString& path);

private:
    // Connects to a listener of this user; true makes this start secondary.
    bool reach(const QString& name, bool abstract);
    // True makes this start primary; otherwise problem() says why.
    bool listenOn(const QString& name, bool abstract);
    void onNewConnection();
    void stopListening();

    // A later start's connection to the primary, until it has asked.
    struct Connection {
        UnixSocket socket;
        std::unique_ptr<QSocketNotifier> readable;
        QByteArray received;
    };

    Role m_role = Role::unguarded;
    QString m_problem;
    QString m_socketPath;
    QString m_abstractName;
    // A listener of another user answered.
    bool m_foreign = false;
    // The path a primary listens on and removes when it ends; empty for the abstract socket.
    QString m_listenedPath;
    UnixSocket m_server;
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::list<Connection> m_connections;
    UnixSocket m_client;
};

} // namespace reedwise
