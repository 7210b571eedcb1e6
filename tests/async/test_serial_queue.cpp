#include "async/serial_queue.h"
#include "support/wait_task.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace reedwise;

namespace {

// A step that records its start, waits until released (or a turn when hold is null), then its end.
QCoro::Task<void> recordedStep(std::shared_ptr<QStringList> log, QString name,
                               std::shared_ptr<bool> hold, bool fail) {
    log->append(name + QStringLiteral(" start"));
    while (hold && *hold) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
    log->append(name + QStringLiteral(" end"));
    if (fail) {
        throw std::runtime_error("step failed");
    }
}

SerialQueue::Step step(std::shared_ptr<QStringList> log, const QString& name,
                       std::shared_ptr<bool> hold = {}, bool fail = false) {
    return [=] { return recordedStep(log, name, hold, fail); };
}

QCoro::Task<void> noteOutcome(QCoro::Task<void> task, std::shared_ptr<QStringList> log,
                              QString name) {
    try {
        co_await task;
        log->append(name + QStringLiteral(" ok"));
    } catch (const std::runtime_error&) {
        log->append(name + QStringLiteral(" failed"));
    }
}

} // namespace

class TestSerialQueue : public QObject {
    Q_OBJECT
private slots:
    // Steps run one at a time in call order, each on a later turn than its call; a failure
    // reaches its own caller only and does not hold up the next step.
    void runsInOrderOnLaterTurns() {
        SerialQueue queue;
        auto log = std::make_shared<QStringList>();
        auto hold = std::make_shared<bool>(true);
        noteOutcome(queue.run(step(log, "a", hold)), log, "a");
        noteOutcome(queue.run(step(log, "b", {}, true)), log, "b");
        auto last = queue.run(step(log, "c"));
        QVERIFY(log->isEmpty()); // nothing runs inside the caller's turn
        QVERIFY(queue.pending());
        QTRY_COMPARE(*log, QStringList{"a start"});
        *hold = false;
        test::waitTask(std::move(last));
        QCOMPARE(*log, (QStringList{"a start", "a end", "a ok", "b start", "b end", "b failed",
                                    "c start", "c end"}));
        QVERIFY(!queue.pending());
    }

    // A queue that goes away ends its waiting steps without running them; the running one
    // goes on to its end.
    void destroyedWithWaitingSteps() {
        auto log = std::make_shared<QStringList>();
        auto hold = std::make_shared<bool>(true);
        auto queue = std::make_unique<SerialQueue>();
        noteOutcome(queue->run(step(log, "a", hold)), log, "a");
        noteOutcome(queue->run(step(log, "b")), log, "b");
        QTRY_COMPARE(*log, QStringList{"a start"});
        queue.reset();
        QCOMPARE(*log, (QStringList{"a start", "b ok"}));
        *hold = false;
        QTRY_COMPARE(*log, (QStringList{"a start", "b ok", "a end", "a ok"}));
    }
};

QTEST_GUILESS_MAIN(TestSerialQueue)
#include "test_serial_queue.moc"
