#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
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

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T>& task, std::optional<T>& value, std::exception_ptr& error,
                        bool& done, QEventLoop& loop) {
    try {
        value = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
inline QCoro::Task<void> drive(QCoro::Task<void>& task, std::exception_ptr& error, bool& done,
                               QEventLoop& loop) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs the event loop until the task ends; returns its value or rethrows its error.
template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto driver = detail::drive(task, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> value;
        auto driver = detail::drive(task, value, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}

} // namespace reedwise::test
