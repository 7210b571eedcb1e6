#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace reedwise::test {

namespace detail {

// Named coroutine functions rather than lambdas: g++ 12 mishandles lambda coroutines whose
// captures live in a temporary.
template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error,
                          bool& done, QEventLoop& loop) {
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> runInto(QCoro::Task<void>& task, std::exception_ptr& error, bool& done,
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

// Runs the event loop until the task has ended; gives its result or rethrows its failure.
// (QCoro::waitFor of QCoro 0.8 never returns when the task throws.)
template <typename T> T waitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runInto(task, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> result;
        auto runner = detail::runInto(task, result, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}

template <typename T> T waitTask(QCoro::Task<T>& task) {
    return waitTask(std::move(task));
}

} // namespace reedwise::test
