#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace reedwise {

// Turns SIGTERM, SIGINT and SIGHUP into a normal application quit, so that a session logout
// or a Ctrl-C still saves the window size. One instance per process; restores the previous
// handlers when destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void onReadable();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace reedwise
