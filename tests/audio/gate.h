#pragma once

#include "support/wait_task.h"

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace reedwise::test {

// An awaitable that holds its waiters until the test opens it. Copies share one state,
// so it stays correct however the awaiting coroutine stores it.
class Gate {
public:
    bool await_ready() const noexcept { return m_state->open; }
    void await_suspend(std::coroutine_handle<> waiter) const { m_state->waiters.push_back(waiter); }
    void await_resume() const noexcept {}

    int waiting() const { return int(m_state->waiters.size()); }
    void open() const {
        m_state->open = true;
        for (const auto waiter : std::exchange(m_state->waiters, {})) {
            waiter.resume();
        }
    }

private:
    struct State {
        bool open = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace reedwise::test
