/*
 * Keeps a clock that moves only in advance() and runs callbacks synchronously, in order of due
 * time. Each timer's entry is shared between the list and the handle given to the caller. Firing
 * or destroying the handle marks the entry done, and the next advance() drops it.
 */
#pragma once

#include "bendometer/timer_source.h"

#include <algorithm>
#include <vector>

namespace reedwise::test {

// Timers that fire only when the test advances the clock.
class ManualTimerSource final : public TimerSource {
public:
    std::unique_ptr<Handle> startOneShot(std::chrono::milliseconds delay,
                                         std::function<void()> expired) override {
        auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(expired), false});
        m_entries.push_back(entry);
        return std::make_unique<EntryHandle>(entry);
    }

    void advance(std::chrono::milliseconds step) {
        const auto until = m_now + step;
        for (;;) {
            // Repeated each round, because a callback may cancel timers or start new ones.
            std::erase_if(m_entries, [](const auto& e) { return e->done; });
            auto next =
                std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == m_entries.end() || (*next)->due > until)
                break;
            const auto entry = *next;
            // Timers started by the callback count from this moment: in a step of 100 ms, one
            // fired at 30 that starts another of 30 sees it fire at 60.
            m_now = entry->due;
            entry->done = true;
            entry->expired();
        }
        m_now = until;
    }

    int running() const {
        return int(std::count_if(m_entries.begin(), m_entries.end(),
                                 [](const auto& e) { return !e->done; }));
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> expired;
        bool done;
    };
    class EntryHandle final : public Handle {
    public:
        explicit EntryHandle(std::shared_ptr<Entry> entry)
            : m_entry(std::move(entry)) {}
        // Dropping the handle cancels the timer, so the caller must keep it for as long as the
        // timer should run.
        ~EntryHandle() override { m_entry->done = true; }

    private:
        std::shared_ptr<Entry> m_entry;
    };

    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace reedwise::test
