#pragma once

#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace reedwise {

// Awaits the end of a dialog: its result code once it has finished, none when it is destroyed
// before (its window went away with its parent).
class DialogEnd {
public:
    explicit DialogEnd(QDialog* dialog)
        : m_state(std::make_shared<State>()) {
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [state = m_state](int result) { finish(*state, result); });
        QObject::connect(dialog, &QObject::destroyed,
                         [state = m_state] { finish(*state, std::nullopt); });
    }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }
    std::optional<int> await_resume() const { return m_state->result; }

private:
    struct State {
        bool done = false;
        std::optional<int> result;
        std::coroutine_handle<> waiter;
    };

    static void finish(State& state, std::optional<int> result) {
        if (state.done) {
            return;
        }
        state.done = true;
        state.result = result;
        if (const auto waiter = std::exchange(state.waiter, {})) {
            waiter.resume();
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace reedwise
