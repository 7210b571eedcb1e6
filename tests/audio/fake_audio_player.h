#pragma once

#include "music/errors.h"
#include "services/audio_player.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace reedwise::test {

// Everything the fake players of one test did, in order.
struct PlayerLog {
    QStringList calls;
    int created = 0;
    bool failPlay = false;
    bool failVolume = false;
    QString lastPath;
};

// Records each call as text ("mode loop", "play 69-true.wav 0.5", "volume 0.475", "stop").
// A played note counts as sounding until stopped.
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
        if (m_log->failPlay) {
            throw OperationError(QStringLiteral("нет звука"));
        }
        m_log->lastPath = filePath;
        m_log->calls.append(
            QStringLiteral("play %1 %2").arg(QFileInfo(filePath).fileName()).arg(volume));
        m_playing = true;
        co_return;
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
