#include "async/serial_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <utility>

namespace reedwise {

struct SerialQueue::Core {
    std::deque<std::coroutine_handle<>> waiting;
    // A step is running, or its start has been posted to the event loop.
    bool busy = false;
    bool closed = false;
    int queued = 0;

    void startNext();
};

namespace {

// Resumes a step's start once. If the event that should do it is dropped unrun (the
// application goes away first), the queue closes and this step and those behind it end
// unrun, freeing themselves:
// run inside Qt's clean-up, anything the step posted would wait for a lock Qt holds there.
class Resumer {
public:
    Resumer(SerialQueue::Core* core, std::coroutine_handle<> waiter)
        : m_core(core)
        , m_waiter(waiter) {}
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    ~Resumer() {
        if (!m_waiter) {
            return;
        }
        m_core->closed = true;
        // Taken first: the core may go with the last step that holds it.
        const std::deque<std::coroutine_handle<>> behind = std::exchange(m_core->waiting, {});
        resume();
        for (const auto waiter : behind) {
            waiter.resume();
        }
    }
    void resume() {
        if (const auto waiter = std::exchange(m_waiter, {})) {
            waiter.resume();
        }
    }

private:
    // Valid while the waiting step lives: its frame holds the core.
    SerialQueue::Core* m_core;
    std::coroutine_handle<> m_waiter;
};

using CorePtr = std::shared_ptr<SerialQueue::Core>;

// Holds a plain pointer: g++ 12 may destroy a co_await operand's members twice.
struct Turn {
    SerialQueue::Core* core;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter) const {
        if (!QCoreApplication::instance() && !core->busy && core->waiting.empty()) {
            core->busy = true;
            return false; // no event loop to wait for
        }
        core->waiting.push_back(waiter);
        if (!core->busy) {
            core->startNext();
        }
        return true;
    }
    void await_resume() const noexcept {}
};

// Ends a step: lets the next one start, failure or not.
struct StepEnd {
    CorePtr core;
    ~StepEnd() {
        --core->queued;
        core->busy = false;
        if (!core->closed && !core->waiting.empty()) {
            core->startNext();
        }
    }
};

QCoro::Task<void> runStep(CorePtr core, SerialQueue::Step step) {
    ++core->queued;
    co_await Turn{core.get()};
    const StepEnd end{core};
    if (core->closed) {
        co_return;
    }
    co_await step();
}

} // namespace

void SerialQueue::Core::startNext() {
    busy = true;
    const auto waiter = waiting.front();
    waiting.pop_front();
    if (!QCoreApplication::instance()) {
        waiter.resume();
        return;
    }
    auto resumer = std::make_shared<Resumer>(this, waiter);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [resumer] { resumer->resume(); }, Qt::QueuedConnection);
}

SerialQueue::SerialQueue()
    : m_core(std::make_shared<Core>()) {}

SerialQueue::~SerialQueue() {
    m_core->closed = true;
    // Each of them sees the queue closed and ends without running its step.
    while (!m_core->waiting.empty()) {
        const auto waiter = m_core->waiting.front();
        m_core->waiting.pop_front();
        waiter.resume();
    }
}

QCoro::Task<void> SerialQueue::run(Step step) {
    return runStep(m_core, std::move(step));
}

bool SerialQueue::pending() const {
    return m_core->queued > 0;
}

} // namespace reedwise
