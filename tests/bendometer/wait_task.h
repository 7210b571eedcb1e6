#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace reedwise::testing {

namespace detail {

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error,
                          bool& done, QEventLoop& loop) {
    try {
        result = co_await task;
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

// Runs the event loop until the task has finished; rethrows its failure (QCoro::waitFor
// would wait forever on one).
template <typename T> T waitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runInto(task, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto runner = detail::runInto(task, result, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace reedwise::testing
