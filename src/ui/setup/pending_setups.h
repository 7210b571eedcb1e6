#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace reedwise {

// Setup files given to the program from outside (its command line, or a later start) that
// wait until the screen can ask about them. Each opens at a later turn of the event loop than
// the call that gave it, so that a socket's handler answers its sender first, and one at a
// time: a file that comes while the question about another is open waits for that answer.
class PendingSetups : public QObject {
    Q_OBJECT
public:
    // Asks about and applies one file; may run a nested event loop (a question dialog).
    using Opener = std::function<void(const QString& path)>;

    explicit PendingSetups(QObject* parent = nullptr);

    // Queues path; the same file already waiting is not queued twice.
    void add(const QString& path);
    // Waiting files open through opener from now on; an empty one holds them again.
    void setOpener(Opener opener);

    QStringList waiting() const { return m_waiting; }

private:
    void schedule();
    void openNext();

    QStringList m_waiting;
    Opener m_opener;
    bool m_scheduled = false;
    bool m_opening = false;
};

} // namespace reedwise
