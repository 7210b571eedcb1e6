#include "platform/engine_audio_player.h"

#include "platform/audio_engine.h"
#include "platform/wave_pcm.h"
#include "services/errors.h"

#include <QCoroTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace reedwise {

namespace {

const QString disposedMessage = QStringLiteral("The audio player is already closed.");

int framesOf(std::chrono::milliseconds span) {
    return int(span.count() * AudioEngine::outputRate / 1000);
}

float level(double volume) {
    return std::isnan(volume) ? 0.0f : float(std::clamp(volume, 0.0, 1.0));
}

} // namespace

EngineAudioPlayer::EngineAudioPlayer(std::shared_ptr<AudioEngine> engine)
    : m_engine(std::move(engine)) {}

EngineAudioPlayer::~EngineAudioPlayer() {
    if (m_voice != 0) {
        const int voice = m_voice;
        m_engine->changeNow([voice](VoiceMixer& mixer, SampleTime now) {
            mixer.end(voice, now);
            return now;
        });
    }
}

VoiceMixer::Pcm EngineAudioPlayer::pcmOf(const QString& filePath) {
    const auto found = std::find_if(m_pcm.begin(), m_pcm.end(),
                                    [&](const auto& entry) { return entry.first == filePath; });
    if (found != m_pcm.end()) {
        return found->second;
    }
    auto pcm = std::make_shared<const std::vector<float>>(
        WavePcm::load(filePath, AudioEngine::outputRate));
    if (int(m_pcm.size()) >= maxDecodedTones) {
        m_pcm.erase(m_pcm.begin());
    }
    m_pcm.emplace_back(filePath, pcm);
    return pcm;
}

QCoro::Task<void> EngineAudioPlayer::setReleaseMode(ReleaseMode mode) {
    m_mode = mode;
    co_return;
}

QCoro::Task<void> EngineAudioPlayer::play(const QString& filePath, double volume) {
    co_await start(filePath, volume, std::nullopt);
}

QCoro::Task<void> EngineAudioPlayer::playAt(const QString& filePath, double volume, SampleTime at) {
    co_await start(filePath, volume, at);
}

QCoro::Task<void> EngineAudioPlayer::start(QString filePath, double volume,
                                           std::optional<SampleTime> at) {
    if (m_disposed) {
        throw OperationError(disposedMessage);
    }
    const VoiceMixer::Pcm pcm = pcmOf(filePath);
    co_await m_engine->openOutput();
    if (m_disposed) {
        throw OperationError(disposedMessage);
    }
    const bool loop = m_mode == ReleaseMode::loop;
    const int old = m_voice;
    int voice = 0;
    SampleTime started = 0;
    m_engine->changeNow([&](VoiceMixer& mixer, SampleTime now) {
        SampleTime begin = std::max(at.value_or(now), now);
        SampleTime altered = begin;
        if (old != 0 && mixer.soundsFrom(old, now)) {
            // The sounding note has faded out by the new one's start.
            const SampleTime fadeFrom =
                std::max(now, begin - SampleTime(handOverSteps) * framesOf(handOverStep));
            mixer.fadeOut(old, fadeFrom, handOverSteps, framesOf(handOverStep));
            begin = std::max(begin, mixer.endOf(old).value_or(begin));
            altered = fadeFrom;
        }
        voice = mixer.add(pcm, loop, begin, level(volume));
        started = begin;
        return altered;
    });
    m_voice = voice;
    m_lastStart = started;
}

QCoro::Task<void> EngineAudioPlayer::setVolume(double volume) {
    if (m_voice != 0) {
        const int voice = m_voice;
        const float gain = level(volume);
        m_engine->changeNow([voice, gain](VoiceMixer& mixer, SampleTime now) {
            mixer.setGain(voice, now, gain);
            return now;
        });
    }
    co_return;
}

QCoro::Task<void> EngineAudioPlayer::stop() {
    if (m_voice != 0) {
        const int voice = m_voice;
        m_engine->changeNow([voice](VoiceMixer& mixer, SampleTime now) {
            mixer.end(voice, now);
            return now;
        });
    }
    co_return;
}

QCoro::Task<void> EngineAudioPlayer::fadeOut(int steps, std::chrono::milliseconds step) {
    if (m_voice == 0) {
        co_return;
    }
    const int voice = m_voice;
    SampleTime over = 0;
    m_engine->changeNow([&](VoiceMixer& mixer, SampleTime now) {
        mixer.fadeOut(voice, now, steps, framesOf(step));
        over = mixer.endOf(voice).value_or(now);
        return now;
    });
    // Done once the fade has been played.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_engine->timeUntil(over) + std::chrono::microseconds(999));
    if (left > std::chrono::milliseconds(0)) {
        co_await QCoro::sleepFor(left);
    }
}

bool EngineAudioPlayer::isPlaying() const {
    if (m_voice == 0) {
        return false;
    }
    bool playing = false;
    const int voice = m_voice;
    m_engine->inspect(
        [&](const VoiceMixer& mixer, SampleTime now) { playing = mixer.soundsFrom(voice, now); });
    return playing;
}

QCoro::Task<void> EngineAudioPlayer::dispose() {
    if (!m_disposed) {
        m_disposed = true;
        co_await stop();
        m_voice = 0;
        m_pcm.clear();
    }
}

int EngineAudioPlayer::sampleRate() const {
    return AudioEngine::outputRate;
}

} // namespace reedwise
