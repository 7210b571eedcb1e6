#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace reedwise::test {

// Measures how long the UI thread goes without answering: a timer on it stamps a clock every
// 10 ms, and a thread of its own keeps the longest gap. A UI that has not answered for
// `giveUpAfter` ends the process with a message, so a frozen program fails the test instead
// of hanging it.
class UiWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    explicit UiWatchdog(std::chrono::milliseconds giveUpAfter = std::chrono::seconds(8))
        : m_giveUpAfter(giveUpAfter) {
        m_lastBeat = Clock::now().time_since_epoch().count();
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
        m_beat.start(10);
        m_thread = std::thread([this] { watch(); });
    }
    ~UiWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // The longest time between two answers of the UI since the last reset.
    std::chrono::milliseconds longestGap() {
        beat();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            Clock::duration(m_longest.load()));
    }
    void reset() {
        m_longest = 0;
        m_lastBeat = Clock::now().time_since_epoch().count();
    }

private:
    void beat() {
        const auto now = Clock::now().time_since_epoch().count();
        const auto gap = now - m_lastBeat.exchange(now);
        if (gap > m_longest)
            m_longest = gap;
    }
    void watch() {
        std::unique_lock lock(m_mutex);
        while (
            !m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopping; })) {
            const auto silent =
                Clock::now() - Clock::time_point(Clock::duration(m_lastBeat.load()));
            if (silent > m_giveUpAfter) {
                std::fprintf(
                    stderr, "FAIL: the UI thread has not answered for %lld ms\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(silent).count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const std::chrono::milliseconds m_giveUpAfter;
    QTimer m_beat;
    std::atomic<Clock::rep> m_lastBeat{0};
    std::atomic<Clock::rep> m_longest{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace reedwise::test
