#pragma once

#include <coroutine>
#include <memory>
#include <vector>

namespace reedwise {

// A one-shot completion that coroutines can wait for: the tail of a chain of queued writes.
// Waiters are resumed from the event loop, not inside open(), so a long chain of writes that
// complete at once does not nest one resumption in the next.
class WriteGate {
public:
    static std::shared_ptr<WriteGate> opened();

    // Awaiting goes through a small handle: the coroutine machinery may copy what it awaits.
    struct Awaiter {
        WriteGate* gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    WriteGate() = default;
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    bool isOpen() const { return m_open; }
    void open();
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace reedwise
