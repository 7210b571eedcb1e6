/*
 * Stands in for a microphone by logging each overridden call, then waiting, throwing or answering
 * as the public flags say. The test plays the device's part through reportRate(), send(), fail()
 * and end(), which neither log nor check that a stream was started. Permission and stream waits
 * share one signal, so a single release resumes both.
 */
#pragma once

#include "music/errors.h"
#include "services/microphone_recorder.h"

#include <QCoroSignal>
#include <QStringList>

#include <optional>

namespace reedwise::test {

// A recorder whose answers the test sets, and whose permission and stream waits the test
// can hold open until it calls releaseHeld().
class FakeMicrophoneRecorder final : public MicrophoneRecorder {
    Q_OBJECT
public:
    bool granted = true;
    bool holdPermission = false;
    bool holdStream = false;
    bool failPermission = false;
    bool failStart = false;
    bool failStop = false;
    // Entries are added before a call waits or throws, so held and failed calls appear here too,
    // in call order.
    QStringList calls;
    ConfigurationCallback callback;
    std::optional<MicrophoneConfiguration> requested;

    // A release is not remembered: it resumes only calls already waiting.
    void releaseHeld() { emit held(); }
    void reportRate(int rate) {
        MicrophoneConfiguration configuration;
        configuration.sampleRate = rate;
        // Nothing is reported before a callback is set or after an empty one has cleared it.
        if (callback)
            callback(configuration);
    }
    void send(const QByteArray& chunk) { emit pcmReceived(chunk); }
    void fail() { emit streamFailed(QStringLiteral("сбой")); }
    void end() { emit streamEnded(); }

    QCoro::Task<bool> hasPermission() override {
        calls << QStringLiteral("permission");
        if (holdPermission)
            co_await qCoro(this, &FakeMicrophoneRecorder::held);
        // Read after the wait, like granted, so the test can still change the answer while the
        // call is held.
        if (failPermission)
            throw OperationError(QStringLiteral("нет ответа"));
        co_return granted;
    }
    QCoro::Task<void> setConfigurationCallback(ConfigurationCallback value) override {
        calls << (value ? QStringLiteral("set callback") : QStringLiteral("clear callback"));
        callback = std::move(value);
        co_return;
    }
    QCoro::Task<void> startStream(MicrophoneConfiguration configuration) override {
        calls << QStringLiteral("start");
        // Stored before the wait and the failure, so it shows what was asked for even when the
        // start fails.
        requested = configuration;
        if (holdStream)
            co_await qCoro(this, &FakeMicrophoneRecorder::held);
        if (failStart)
            throw OperationError(QStringLiteral("нет устройства"));
    }
    QCoro::Task<void> stop() override {
        calls << QStringLiteral("stop");
        if (failStop)
            throw OperationError(QStringLiteral("не остановился"));
        co_return;
    }
    QCoro::Task<void> release() override {
        calls << QStringLiteral("release");
        co_return;
    }

signals:
    void held();
};

} // namespace reedwise::test
