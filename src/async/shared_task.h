#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace reedwise {

// A started task whose outcome any number of coroutines may await, before or
// after it has finished; each of them gets the value (a copy) or the same error.
template <typename T> class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task)
        : m_state(std::make_shared<State>()) {
        drive(std::move(task), m_state);
    }

    bool isValid() const { return m_state != nullptr; }
    bool isDone() const { return m_state && m_state->done; }
    bool hasFailed() const { return m_state && m_state->done && m_state->error; }
    // Two handles of the same task compare equal.
    bool operator==(const SharedTask& other) const { return m_state == other.m_state; }

    // The value once the task has succeeded, else null.
    template <typename U = T>
    requires(!std::is_void_v<U>) const U* result() const {
        return m_state && m_state->done && !m_state->error ? &m_state->value : nullptr;
    }

    // Awaitable directly; holds no per-awaiter data.
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) const { m_state->waiters.push_back(waiter); }
    T await_resume() const {
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return m_state->value;
        }
    }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State {
        bool done = false;
        Value value{};
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                state->value = co_await task;
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const auto waiters = std::exchange(state->waiters, {});
        for (const auto waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace reedwise
