/*
 * Replaces microphone input with a stream that the test feeds by hand. A start counts itself, may
 * wait for releaseHeld(), then throws or hands out a new stream, which send() writes to. Stopping
 * and disposing both close that stream but keep the pointer.
 */
#pragma once

#include "bendometer/microphone_pitch_input.h"

#include <QCoroSignal>

namespace reedwise::test {

// An input whose results the test sends directly.
class FakePitchInput final : public MicrophonePitchInput {
    Q_OBJECT
public:
    enum class StartOutcome { stream, denied, failed };

    FakePitchInput()
        : MicrophonePitchInput(nullptr) {}

    StartOutcome outcome = StartOutcome::stream;
    bool holdStart = false;
    bool failStop = false;
    int starts = 0;
    int stops = 0;
    int disposes = 0;
    std::shared_ptr<PitchResultStream> stream;

    void releaseHeld() { emit held(); }
    // Needs an earlier successful start(), since stream is null until then.
    void send(std::optional<double> frequency) { stream->add(frequency); }

    QCoro::Task<std::shared_ptr<PitchResultStream>> start() override {
        ++starts;
        const StartOutcome planned = outcome; // as it was when called
        if (holdStart)
            co_await qCoro(this, &FakePitchInput::held);
        // Either failure leaves stream as it was: null, or the one from an earlier start.
        if (planned == StartOutcome::denied)
            throw MicrophonePermissionDenied();
        if (planned == StartOutcome::failed)
            throw OperationError(QStringLiteral("нет устройства"));
        stream = std::make_shared<PitchResultStream>();
        auto result = stream; // g++ 12 moves from a member named in co_return
        co_return result;
    }
    QCoro::Task<void> stop() override {
        ++stops;
        // Closed before the possible throw, so the listener's stream ends even when stopping
        // fails.
        if (stream)
            stream->close();
        if (failStop)
            throw OperationError(QStringLiteral("не остановился"));
        co_return;
    }
    QCoro::Task<void> dispose() override {
        ++disposes;
        if (stream)
            stream->close();
        co_return;
    }

signals:
    void held();
};

} // namespace reedwise::test
