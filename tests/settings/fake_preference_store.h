#pragma once

#include "music/errors.h"
#include "services/preference_store.h"

#include <QCoroTimer>

#include <chrono>
#include <deque>
#include <memory>

namespace reedwise {

// What a fake store holds and records; shared so a test can still read it after the store
// object has been handed over and destroyed.
struct FakeStoreState {
    std::optional<QString> stored;
    bool nonTextValue = false;
    bool obtainFails = false;

    // Per write, in call order: how long it takes and how it ends.
    enum class Outcome { stored, refused, throws };
    struct Write {
        std::chrono::milliseconds delay{0};
        Outcome outcome = Outcome::stored;
    };
    std::deque<Write> plannedWrites;

    QStringList landed; // texts in the order their writes ended with storing
    int writesStarted = 0;
    int activeWrites = 0;
    int maxActiveWrites = 0;
};

class FakePreferenceStore final : public PreferenceStore {
public:
    explicit FakePreferenceStore(std::shared_ptr<FakeStoreState> state)
        : m_state(std::move(state)) {}

    QCoro::Task<void> obtain() override {
        if (m_state->obtainFails) {
            throw OperationError(QStringLiteral("нет хранилища"));
        }
        co_return;
    }

    std::optional<QString> readText(const QString&) override {
        if (m_state->nonTextValue) {
            throw OperationError(QStringLiteral("не текст"));
        }
        return m_state->stored;
    }

    QCoro::Task<bool> writeText(const QString&, const QString& text) override {
        const std::shared_ptr<FakeStoreState> state = m_state;
        FakeStoreState::Write plan;
        if (!state->plannedWrites.empty()) {
            plan = state->plannedWrites.front();
            state->plannedWrites.pop_front();
        }
        ++state->writesStarted;
        state->maxActiveWrites = std::max(state->maxActiveWrites, ++state->activeWrites);
        co_await QCoro::sleepFor(plan.delay);
        --state->activeWrites;
        switch (plan.outcome) {
        case FakeStoreState::Outcome::stored:
            state->stored = text;
            state->landed.append(text);
            co_return true;
        case FakeStoreState::Outcome::refused:
            co_return false;
        case FakeStoreState::Outcome::throws:
            throw OperationError(QStringLiteral("запись сорвалась"));
        }
        co_return false;
    }

private:
    std::shared_ptr<FakeStoreState> m_state;
};

} // namespace reedwise
