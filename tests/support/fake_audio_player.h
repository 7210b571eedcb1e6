#pragma once

#include "music/errors.h"
#include "services/audio_player.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace reedwise::test {

// Everything the fake players of one test did, in order, and how their next plays go.
class PlayerLog : public QObject {
    Q_OBJECT
public:
    // "mode loop", "play 69-true.wav 0.5", "volume 0.475", "stop", "dispose"
    QStringList calls;
    int created = 0;
    bool failPlay = false;
    bool failVolume = false;
    QString lastPath;
    // The next play waits in the player until release(); it fails then when failHeld is set.
    bool holdNextPlay = false;
    bool failHeld = false;
    int held = 0;
    // An output with a sample clock at this rate (0: none). Its notes start at the frame asked
    // for, or at `clockNow` when none is; the frames asked for are kept in order.
    int clockRate = 0;
    SampleTime clockNow = 0;
    QList<std::optional<SampleTime>> startsAskedFor;
    QList<SampleTime> starts;

    // The plays without their volume ("play 60-false.wav"), in order.
    QStringList played() const {
        QStringList files;
        for (const QString& call : calls) {
            if (call.startsWith(QStringLiteral("play "))) {
                files.append(call.section(u' ', 0, 1));
            }
        }
        return files;
    }
    int plays() const { return int(played().size()); }
    void release() { emit released(); }

signals:
    void released();
};

// Records each call in its log; every play is recorded, also one that then fails. A played
// note counts as sounding until stopped.
class FakeAudioPlayer final : public AudioPlayer {
public:
    explicit FakeAudioPlayer(std::shared_ptr<PlayerLog> log)
        : m_log(std::move(log)) {
        ++m_log->created;
    }

    QCoro::Task<void> setReleaseMode(ReleaseMode mode) override {
        m_log->calls.append(mode == ReleaseMode::loop ? QStringLiteral("mode loop")
                                                      : QStringLiteral("mode stop"));
        co_return;
    }
    QCoro::Task<void> play(const QString& filePath, double volume) override {
        const std::shared_ptr<PlayerLog> log = m_log;
        log->lastPath = filePath;
        log->calls.append(
            QStringLiteral("play %1 %2").arg(QFileInfo(filePath).fileName()).arg(volume));
        if (log->holdNextPlay) {
            log->holdNextPlay = false;
            ++log->held;
            co_await qCoro(log.get(), &PlayerLog::released);
            --log->held;
            if (log->failHeld) {
                throw OperationError(QStringLiteral("вывод звука недоступен"));
            }
        }
        if (log->failPlay) {
            throw OperationError(QStringLiteral("нет звука"));
        }
        m_playing = true;
    }
    QCoro::Task<void> setVolume(double volume) override {
        if (m_log->failVolume) {
            throw OperationError(QStringLiteral("громкость"));
        }
        m_log->calls.append(QStringLiteral("volume %1").arg(volume));
        co_return;
    }
    QCoro::Task<void> stop() override {
        m_log->calls.append(QStringLiteral("stop"));
        m_playing = false;
        co_return;
    }
    bool isPlaying() const override { return m_playing; }

    int sampleRate() const override { return m_log->clockRate; }
    QCoro::Task<void> playAt(const QString& filePath, double volume, SampleTime at) override {
        const std::shared_ptr<PlayerLog> log = m_log;
        const bool asked = at != std::numeric_limits<SampleTime>::min();
        log->startsAskedFor.append(asked ? std::optional<SampleTime>(at) : std::nullopt);
        log->starts.append(asked ? std::max(at, log->clockNow) : log->clockNow);
        co_await play(filePath, volume);
    }
    QCoro::Task<void> fadeOut(int steps, std::chrono::milliseconds step) override {
        m_log->calls.append(QStringLiteral("fade %1 x %2 ms").arg(steps).arg(step.count()));
        co_await stop();
    }
    std::optional<SampleTime> lastStart() const override {
        return m_log->starts.isEmpty() ? std::nullopt
                                       : std::optional<SampleTime>(m_log->starts.last());
    }
    QCoro::Task<void> dispose() override {
        m_log->calls.append(QStringLiteral("dispose"));
        m_playing = false;
        co_return;
    }

private:
    std::shared_ptr<PlayerLog> m_log;
    bool m_playing = false;
};

} // namespace reedwise::test
