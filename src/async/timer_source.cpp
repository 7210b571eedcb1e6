#include "async/timer_source.h"

#include <QTimer>

namespace reedwise {

namespace {

class QtTimerHandle final : public TimerSource::Handle {
public:
    QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> expired)
        : m_expired(std::move(expired)) {
        m_timer.setSingleShot(true);
        // Coarse timers may fire up to 5 % early; the hold and the highlight must not.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Move out first: the callback may destroy this handle.
            auto expired = std::move(m_expired);
            if (expired)
                expired();
        });
        m_timer.start(delay);
    }

private:
    QTimer m_timer;
    std::function<void()> m_expired;
};

class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<Handle> startOneShot(std::chrono::milliseconds delay,
                                         std::function<void()> expired) override {
        return std::make_unique<QtTimerHandle>(delay, std::move(expired));
    }
    std::chrono::milliseconds now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

} // namespace

std::shared_ptr<TimerSource> TimerSource::qt() {
    return std::make_shared<QtTimerSource>();
}

} // namespace reedwise
