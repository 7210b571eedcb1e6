#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

namespace reedwise {

// Runs steps one at a time, in the order they were queued. A step starts on a later turn of
// the event loop than the call that queued it and than the end of the step before it (at once
// when there is no application), so requests made together have all been queued before the
// first of them runs. A failed step does not hold up the next; its caller gets the failure.
// Steps not started when the application goes end unrun: an owner that must not lose one
// lets the event loop run until pending() is false first.
class SerialQueue {
public:
    using Step = std::function<QCoro::Task<void>()>;

    SerialQueue();
    // Steps that have not started yet end at once without running; a running step goes on.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues step behind every earlier one; completes, or rethrows its failure, when it has
    // run. The step must not refer to anything the queue's owner may destroy meanwhile
    // unless it checks first.
    QCoro::Task<void> run(Step step);
    // True while a queued step has not finished.
    bool pending() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace reedwise
