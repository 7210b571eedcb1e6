// From the call of play to the first audible sample at the sound server's null-sink
// monitor. Needs the test sound server: source scripts/test-env.sh; start_test_services.
#include "audio/note_audio.h"
#include "gate.h"
#include "monitor_recorder.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "common/sink_monitor_main.h"
#include "common/spin_until.h"

#include <algorithm>
#include <vector>

using namespace reedwise;
using namespace reedwise::test;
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

std::unique_ptr<HarmonicaAudio> makeAudio() {
    return std::make_unique<HarmonicaAudio>([engine = std::make_shared<AudioEngine>()] { return std::make_unique<EngineAudioPlayer>(engine); });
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

int main(int argc, char** argv) {
    return reedwise::bench::runWithSinkMonitor(argc, argv, clock_, recorder);
}
