#include "audio/note_audio.h"

#include "async/serial_queue.h"
#include "async/shared_task.h"
#include "audio/harmonica_samples.h"
#include "audio/wave_sources_native.h"
#include "music/errors.h"

#include <QCoroTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace reedwise {

struct HarmonicaAudio::State {
    PlayerFactory createPlayer;
    std::unique_ptr<HarmonicaSamples> samples;
    std::unique_ptr<WaveSources> sources;
    Pause pause;

    std::unique_ptr<AudioPlayer> player;
    // Insertion order, oldest first; reading an entry does not refresh it.
    std::vector<std::pair<QString, QByteArray>> waveCache;
    std::map<AudioPlayer*, double> volumes;
    std::map<AudioPlayer*, SharedTask<void>> fades;
    std::vector<SharedTask<void>> fadeTasks;
    SerialQueue tasks;
    int generation = 0;
    bool disposed = false;
    SharedTask<void> disposal;
};

namespace {

using State = HarmonicaAudio::State;
using StatePtr = std::shared_ptr<State>;

QCoro::Task<void> completed() {
    co_return;
}

const QByteArray* cachedWave(const State& s, const QString& key) {
    const auto found = std::find_if(s.waveCache.begin(), s.waveCache.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    return found == s.waveCache.end() ? nullptr : &found->second;
}

QCoro::Task<void> runFade(StatePtr s, AudioPlayer* player) {
    const auto known = s->volumes.find(player);
    const double start = known == s->volumes.end() ? 0.0 : known->second;
    try {
        for (int k = HarmonicaAudio::fadeSteps - 1; k >= 0; --k) {
            if (s->disposed) {
                co_return;
            }
            const double level = k * start / HarmonicaAudio::fadeSteps;
            s->volumes[player] = level;
            co_await player->setVolume(level);
            if (k > 0) {
                co_await s->pause(std::chrono::milliseconds(1));
            }
        }
        if (!s->disposed) {
            co_await player->stop();
        }
    } catch (...) {
        // A failed step ends the fade where it is; the caller goes on.
    }
}

QCoro::Task<void> forgetFade(StatePtr s, AudioPlayer* player, SharedTask<void> fade) {
    co_await fade;
    const auto found = s->fades.find(player);
    if (found != s->fades.end() && found->second == fade) {
        s->fades.erase(found);
    }
    std::erase(s->fadeTasks, fade);
}

// At most one fade-out per player at a time.
SharedTask<void> fadeOut(const StatePtr& s, AudioPlayer* player) {
    if (const auto running = s->fades.find(player); running != s->fades.end()) {
        return running->second;
    }
    SharedTask<void> fade(runFade(s, player));
    s->fades[player] = fade;
    s->fadeTasks.push_back(fade);
    forgetFade(s, player, fade);
    return fade;
}

QCoro::Task<void> playTask(StatePtr s, Pitch pitch, bool sustain, double volume,
                           std::optional<SampleTime> at, int g) {
    if (s->disposed || s->generation != g) {
        co_return;
    }
    const QString key = HarmonicaAudio::toneKey(pitch, sustain);
    if (int(s->waveCache.size()) >= HarmonicaAudio::maxCachedTones && !cachedWave(*s, key)) {
        s->waveCache.erase(s->waveCache.begin());
    }
    QByteArray bytes;
    if (const QByteArray* cached = cachedWave(*s, key)) {
        bytes = *cached;
    } else {
        bytes = co_await s->samples->wave(pitch, sustain);
        if (!cachedWave(*s, key)) { // a prepare may have made it meanwhile
            s->waveCache.emplace_back(key, bytes);
        }
    }
    if (s->disposed || s->generation != g) {
        co_return;
    }
    if (!s->player) {
        s->player = s->createPlayer ? s->createPlayer() : nullptr;
        if (!s->player) {
            throw OperationError(QStringLiteral("No audio player."));
        }
    }
    AudioPlayer* player = s->player.get();
    // An output with a sample clock hands the sounding note over to the new one itself.
    const bool clocked = player->sampleRate() > 0;
    if (!clocked && s->volumes.contains(player) && player->isPlaying()) {
        co_await fadeOut(s, player);
    }
    if (s->disposed || s->generation != g) {
        co_return;
    }
    const double level = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    co_await player->setReleaseMode(sustain ? ReleaseMode::loop : ReleaseMode::stop);
    if (s->generation != g) {
        co_return;
    }
    const QString path = co_await s->sources->source(key, bytes);
    if (s->disposed || s->generation != g) {
        co_return;
    }
    s->volumes[player] = level;
    if (clocked) {
        co_await player->playAt(path, level, at.value_or(std::numeric_limits<SampleTime>::min()));
    } else {
        co_await player->play(path, level);
    }
}

QCoro::Task<void> clockedFade(StatePtr s, AudioPlayer* player) {
    try {
        co_await player->fadeOut(HarmonicaAudio::fadeSteps, std::chrono::milliseconds(1));
    } catch (...) {
        // As a stepped fade: a failure ends it where it is.
    }
    s->volumes[player] = 0;
}

QCoro::Task<void> stopTask(StatePtr s, int g) {
    if (s->player && !s->disposed && s->generation == g) {
        if (s->player->sampleRate() > 0) {
            // Stepped on the output's own clock rather than by 1 ms pauses here.
            co_await clockedFade(s, s->player.get());
        } else {
            co_await fadeOut(s, s->player.get());
        }
    }
}

QCoro::Task<void> disposeState(StatePtr s) {
    // Behind every queued task: they end early, the state being disposed.
    if (s->tasks.pending()) {
        // (Queued outside the co_await: g++ 12 destroys temporaries of its operand twice.)
        QCoro::Task<void> queued = s->tasks.run([] { return completed(); });
        co_await queued;
    }
    const auto fades = s->fadeTasks;
    for (const auto& fade : fades) {
        co_await fade; // fades swallow their failures
    }
    std::exception_ptr failure;
    if (s->player) {
        try {
            co_await s->player->dispose();
        } catch (...) {
            failure = std::current_exception();
        }
        s->player.reset();
    }
    s->volumes.clear();
    s->fades.clear();
    co_await s->sources->dispose();
    s->waveCache.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

HarmonicaAudio::HarmonicaAudio(PlayerFactory createPlayer)
    : HarmonicaAudio(std::move(createPlayer), Parts{}) {}

HarmonicaAudio::HarmonicaAudio(PlayerFactory createPlayer, Parts parts)
    : m_state(std::make_shared<State>()) {
    m_state->createPlayer = std::move(createPlayer);
    m_state->samples =
        parts.samples ? std::move(parts.samples) : std::make_unique<HarmonicaSamples>();
    m_state->sources = parts.sources ? std::move(parts.sources) : std::make_unique<WaveSources>();
    m_state->pause =
        parts.pause ? std::move(parts.pause)
                    : Pause([](std::chrono::milliseconds pause) { return QCoro::sleepFor(pause); });
}

HarmonicaAudio::~HarmonicaAudio() {
    // The tasks still running hold the state; this lets them end early and then releases it all.
    if (!m_state->disposed) {
        m_state->disposed = true;
        ++m_state->generation;
        m_state->disposal = SharedTask<void>(disposeState(m_state));
    }
}

QString HarmonicaAudio::toneKey(Pitch pitch, bool sustain) {
    return QString::number(pitch.midi()) +
           (sustain ? QStringLiteral("-true") : QStringLiteral("-false"));
}

QCoro::Task<void> HarmonicaAudio::play(Pitch pitch, bool sustain, double volume,
                                       std::optional<SampleTime> at) {
    const StatePtr s = m_state;
    if (s->disposed) {
        co_return;
    }
    const int g = ++s->generation;
    // Queued tasks start on a later turn: a stop and a play called together have both
    // advanced the generation before the first of them looks at it.
    QCoro::Task<void> task = s->tasks.run(
        [s, pitch, sustain, volume, at, g] { return playTask(s, pitch, sustain, volume, at, g); });
    co_await task;
}

QCoro::Task<void> HarmonicaAudio::prepare(Pitch pitch, bool sustain) {
    const StatePtr s = m_state;
    if (s->disposed) {
        co_return;
    }
    const QString key = toneKey(pitch, sustain);
    try {
        QByteArray bytes;
        if (const QByteArray* cached = cachedWave(*s, key)) {
            bytes = *cached;
        } else {
            bytes = co_await s->samples->wave(pitch, sustain);
            if (s->disposed) {
                co_return;
            }
            if (!cachedWave(*s, key)) {
                if (int(s->waveCache.size()) >= maxCachedTones) {
                    s->waveCache.erase(s->waveCache.begin());
                }
                s->waveCache.emplace_back(key, bytes);
            }
        }
        if (s->disposed) {
            co_return;
        }
        co_await s->sources->source(key, bytes);
    } catch (...) {
        // The play that needs the tone makes it again and reports its failure.
    }
}

QCoro::Task<void> HarmonicaAudio::stop() {
    const StatePtr s = m_state;
    const int g = ++s->generation;
    QCoro::Task<void> task = s->tasks.run([s, g] { return stopTask(s, g); });
    try {
        co_await task;
    } catch (...) {
        // Fades swallow their failures; nothing else can go wrong here.
    }
}

QCoro::Task<void> HarmonicaAudio::dispose() {
    const StatePtr s = m_state;
    if (!s->disposed) {
        s->disposed = true;
        ++s->generation;
        s->disposal = SharedTask<void>(disposeState(s));
    }
    const SharedTask<void> disposal = s->disposal;
    co_await disposal;
}

int HarmonicaAudio::sampleRate() const {
    return m_state->player ? m_state->player->sampleRate() : 0;
}

std::optional<SampleTime> HarmonicaAudio::lastStart() const {
    return m_state->player ? m_state->player->lastStart() : std::nullopt;
}

int HarmonicaAudio::generation() const {
    return m_state->generation;
}

bool HarmonicaAudio::isDisposed() const {
    return m_state->disposed;
}

QStringList HarmonicaAudio::cachedToneKeys() const {
    QStringList keys;
    for (const auto& entry : m_state->waveCache) {
        keys.append(entry.first);
    }
    return keys;
}

QString HarmonicaAudio::temporaryDirectory() const {
    return m_state->sources->directoryPath();
}

} // namespace reedwise
