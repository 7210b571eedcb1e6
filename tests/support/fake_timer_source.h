/*
 * Lets a test run timer code without waiting: startOneShot() stores an entry, and advance() moves
 * the clock and runs the callbacks that fall due. The handle and the list share each entry, so
 * dropping the handle cancels the timer. The counting methods see only entries still active.
 */
#pragma once

#include "async/timer_source.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <memory>

namespace reedwise::test {

// Timers on a clock that only the test moves. advance() fires every due timer in the order
// of its due time, including timers started by the callbacks it runs.
class FakeTimerSource final : public TimerSource {
public:
    struct Entry {
        std::chrono::milliseconds delay;
        std::chrono::milliseconds due;
        std::function<void()> expired;
        bool active = true;
    };

    std::unique_ptr<Handle> startOneShot(std::chrono::milliseconds delay,
                                         std::function<void()> expired) override {
        auto entry = std::make_shared<Entry>(Entry{delay, m_now + delay, std::move(expired)});
        m_entries.append(entry);
        return std::make_unique<FakeHandle>(entry);
    }

    std::chrono::milliseconds now() const override { return m_now; }

    void advance(std::chrono::milliseconds step) {
        const auto end = m_now + step;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& entry : m_entries) {
                // The strict comparison lets the timer started first win when two are due at the
                // same time.
                if (entry->active && entry->due <= end && (!next || entry->due < next->due)) {
                    next = entry;
                }
            }
            if (!next) {
                break;
            }
            // The clock stands at the due time during the callback. With advance(100), a timer of
            // 30 ms that restarts itself fires at 30, 60 and 90.
            m_now = next->due;
            // Marked inactive before the call, so the callback doesn't count its own timer as
            // pending.
            next->active = false;
            auto expired = std::move(next->expired);
            expired();
        }
        m_now = end;
        // Removal waits until no callback is running.
        m_entries.removeIf([](const auto& entry) { return !entry->active; });
    }

    // Delays of the timers still waiting, in start order.
    QList<std::chrono::milliseconds> pending() const {
        QList<std::chrono::milliseconds> delays;
        for (const auto& entry : m_entries) {
            if (entry->active) {
                delays.append(entry->delay);
            }
        }
        return delays;
    }
    int running() const { return int(pending().size()); }
    int pendingWithDelay(std::chrono::milliseconds delay) const {
        const auto delays = pending();
        return int(std::count(delays.begin(), delays.end(), delay));
    }

private:
    class FakeHandle final : public Handle {
    public:
        explicit FakeHandle(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry)) {}
        ~FakeHandle() override { m_entry->active = false; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::chrono::milliseconds m_now{0};
    QList<std::shared_ptr<Entry>> m_entries;
};

} // namespace reedwise::test
