#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace reedwise {

// Starts one-shot timers on the UI thread. The engine takes one so that tests can drive
// time by hand.
class TimerSource {
public:
    // A running timer; destroying it cancels it.
    class Handle {
    public:
        virtual ~Handle() = default;
    };

    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Handle> startOneShot(std::chrono::milliseconds delay,
                                                 std::function<void()> expired) = 0;
    // The timers' clock: steady, from an arbitrary start.
    virtual std::chrono::milliseconds now() const = 0;

    // QTimer on the current thread's event loop.
    static std::shared_ptr<TimerSource> qt();
};

} // namespace reedwise
