// From the call of play to the first audible sample at the sound server's null-sink
// monitor, beside a plain libpulse client in the same run; and from a stop to silence.
// Needs the test sound server: source scripts/test-env.sh; start_test_services.
#include "audio/harmonica_samples.h"
#include "audio/note_audio.h"
#include "gate.h"
#include "monitor_recorder.h"
#include "plain_pulse_client.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"
#include "platform/wave_pcm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "common/sink_monitor_main.h"
#include "common/spin_until.h"

#include <algorithm>
#include <vector>

using namespace reedwise;
using namespace reedwise::test;
using reedwise::bench::PlainPulseClient;
using reedwise::bench::spinUntil;

namespace {

QElapsedTimer clock_;
MonitorRecorder* recorder = nullptr;

double now() {
    return clock_.nsecsElapsed() / 1e6;
}

// Plays and returns the milliseconds from the call to the first audible captured sample.
double timedPlay(HarmonicaAudio& audio, int midi, bool sustain) {
    const double called = now();
    const std::size_t from = recorder->indexAt(called);
    waitTask(audio.play(Pitch(midi), sustain, 1.0));
    if (!spinUntil([&] { return recorder->firstAudible(from) >= 0; }, 3000)) {
        throw std::runtime_error("no sound at the monitor");
    }
    return recorder->timeOf(std::size_t(recorder->firstAudible(from))) - called;
}

void quiet(HarmonicaAudio& audio) {
    waitTask(audio.stop());
    // Silence for 80 ms at the monitor before the next note.
    spinUntil(
        [&] {
            const auto size = recorder->size();
            return size > 2560 && recorder->lastAudible(size - 2560, size) < 0;
        },
        3000);
}

void report(benchmark::State& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.back();
    state.counters["min_ms"] = ms.front();
}

// Milliseconds from `called` to the last audible sample, once 300 ms have been recorded.
double silentAfter(double called) {
    spinUntil([&] { return recorder->timeOf(recorder->size() - 1) > called + 300; }, 3000);
    const long last = recorder->lastAudible(recorder->indexAt(called), recorder->size());
    return last < 0 ? 0.0 : recorder->timeOf(std::size_t(last)) - called;
}

std::unique_ptr<HarmonicaAudio> makeAudio() {
    return std::make_unique<HarmonicaAudio>([engine = std::make_shared<AudioEngine>()] {
        return std::make_unique<EngineAudioPlayer>(engine);
    });
}

} // namespace

// A tone played for the first time: rendered, written, loaded and started on a new output.
static void BM_PlayNewTone(benchmark::State& state) {
    auto audio = makeAudio();
    std::vector<double> ms;
    int midi = 40;
    for (auto _ : state) {
        const double latency = timedPlay(*audio, midi++, false);
        state.SetIterationTime(latency / 1000);
        ms.push_back(latency);
        quiet(*audio);
    }
    report(state, ms);
    waitTask(audio->dispose());
}
BENCHMARK(BM_PlayNewTone)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The same tone again (in the cache, its file written, the player's source unchanged).
static void BM_PlayCachedToneAgain(benchmark::State& state) {
    auto audio = makeAudio();
    timedPlay(*audio, 69, false);
    quiet(*audio);
    std::vector<double> ms;
    for (auto _ : state) {
        const double latency = timedPlay(*audio, 69, false);
        state.SetIterationTime(latency / 1000);
        ms.push_back(latency);
        quiet(*audio);
    }
    report(state, ms);
    waitTask(audio->dispose());
}
BENCHMARK(BM_PlayCachedToneAgain)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Two cached tones in turn: each play changes the player's source.
static void BM_PlayCachedToneAlternating(benchmark::State& state) {
    auto audio = makeAudio();
    for (const int midi : {69, 71}) {
        timedPlay(*audio, midi, false);
        quiet(*audio);
    }
    std::vector<double> ms;
    int turn = 0;
    for (auto _ : state) {
        const double latency = timedPlay(*audio, turn++ % 2 ? 71 : 69, false);
        state.SetIterationTime(latency / 1000);
        ms.push_back(latency);
        quiet(*audio);
    }
    report(state, ms);
    waitTask(audio->dispose());
}
BENCHMARK(BM_PlayCachedToneAlternating)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The floor: a plain client on an open connection, a fresh stream per note, the same tone.
static void BM_PlainClientFloor(benchmark::State& state) {
    HarmonicaSamples samples;
    const std::vector<float> note = WavePcm::decode(waitTask(samples.wave(Pitch(69), false)),
                                                    PlainPulseClient::rate, QStringLiteral("69"));
    PlainPulseClient client;
    std::vector<double> ms;
    for (auto _ : state) {
        const double called = now();
        const std::size_t from = recorder->indexAt(called);
        client.play(note);
        if (!spinUntil([&] { return recorder->firstAudible(from) >= 0; }, 3000)) {
            throw std::runtime_error("no sound at the monitor");
        }
        const double latency = recorder->timeOf(std::size_t(recorder->firstAudible(from))) - called;
        state.SetIterationTime(latency / 1000);
        ms.push_back(latency);
        spinUntil([] { return false; }, 900);
        client.close();
    }
    report(state, ms);
}
BENCHMARK(BM_PlainClientFloor)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The output's own stop of a sustained note (a note that is cut, not faded): to silence.
static void BM_PlayerStopToSilence(benchmark::State& state) {
    HarmonicaSamples samples;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("69-true.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(waitTask(samples.wave(Pitch(69), true))) < 0) {
        throw std::runtime_error("cannot write the tone");
    }
    file.close();
    EngineAudioPlayer player(std::make_shared<AudioEngine>());
    waitTask(player.setReleaseMode(ReleaseMode::loop));
    std::vector<double> ms;
    for (auto _ : state) {
        waitTask(player.play(path, 1.0));
        spinUntil([] { return false; }, 300);
        const double called = now();
        waitTask(player.stop());
        const double tail = silentAfter(called);
        state.SetIterationTime(tail / 1000);
        ms.push_back(tail);
    }
    report(state, ms);
    waitTask(player.dispose());
}
BENCHMARK(BM_PlayerStopToSilence)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The note player's stop of a sustained note: the 20-step fade, then silence.
static void BM_FadedStopToSilence(benchmark::State& state) {
    auto audio = makeAudio();
    std::vector<double> ms;
    for (auto _ : state) {
        waitTask(audio->play(Pitch(69), true, 1.0));
        spinUntil([] { return false; }, 300);
        const double called = now();
        waitTask(audio->stop());
        const double tail = silentAfter(called);
        state.SetIterationTime(tail / 1000);
        ms.push_back(tail);
    }
    report(state, ms);
    waitTask(audio->dispose());
}
BENCHMARK(BM_FadedStopToSilence)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return reedwise::bench::runWithSinkMonitor(argc, argv, clock_, recorder);
}
