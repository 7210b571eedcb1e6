#pragma once

#include "music/errors.h"
#include "services/audio_player.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <memory>

namespace reedwise::test {

// What the players of one test did, and how their next plays go.
class PlayerScript : public QObject {
    Q_OBJECT
public:
    QStringList calls; // "play 60-false.wav", "stop", "dispose"
    bool failEveryPlay = false;
    // The next play waits in the player until release(); it fails then when failHeld is set.
    bool holdNextPlay = false;
    bool failHeld = false;
    int held = 0;

    int plays() const { return int(calls.filter(QStringLiteral("play ")).size()); }
    void release() { emit released(); }

signals:
    void released();
};

class ScriptedAudioPlayer final : public AudioPlayer {
public:
    explicit ScriptedAudioPlayer(std::shared_ptr<PlayerScript> script)
        : m_script(std::move(script)) {}

    QCoro::Task<void> setReleaseMode(ReleaseMode) override { co_return; }
    QCoro::Task<void> play(const QString& filePath, double) override {
        const std::shared_ptr<PlayerScript> script = m_script;
        script->calls.append(QStringLiteral("play ") + QFileInfo(filePath).fileName());
        if (script->holdNextPlay) {
            script->holdNextPlay = false;
            ++script->held;
            co_await qCoro(script.get(), &PlayerScript::released);
            --script->held;
            if (script->failHeld) {
                throw OperationError(QStringLiteral("вывод звука недоступен"));
            }
        }
        if (script->failEveryPlay) {
            throw OperationError(QStringLiteral("вывод звука недоступен"));
        }
        m_playing = true;
    }
    QCoro::Task<void> setVolume(double) override { co_return; }
    QCoro::Task<void> stop() override {
        m_script->calls.append(QStringLiteral("stop"));
        m_playing = false;
        co_return;
    }
    bool isPlaying() const override { return m_playing; }
    QCoro::Task<void> dispose() override {
        m_script->calls.append(QStringLiteral("dispose"));
        co_return;
    }

private:
    std::shared_ptr<PlayerScript> m_script;
    bool m_playing = false;
};

} // namespace reedwise::test
