#include "audio/harmonica_samples.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <optional>

using namespace reedwise;

namespace {

// wave completes at once once its recording is loaded; this takes that result.
QCoro::Task<void> store(QCoro::Task<QByteArray> task, std::optional<QByteArray>& out) {
    out = co_await task;
}

QByteArray readyWave(HarmonicaSamples& samples, int midi, bool sustain) {
    std::optional<QByteArray> out;
    store(samples.wave(Pitch(midi), sustain), out);
    if (!out) {
        throw std::runtime_error("wave did not complete at once");
    }
    return *out;
}

} // namespace

// One note made from a loaded recording (the first request of each recording also reads it).
static void BM_Wave(benchmark::State& state) {
    const int midi = int(state.range(0));
    const bool sustain = state.range(1) != 0;
    HarmonicaSamples samples;
    readyWave(samples, midi, sustain); // load the recording
    for (auto _ : state) {
        benchmark::DoNotOptimize(readyWave(samples, midi, sustain));
    }
    state.SetLabel(
        QStringLiteral("MIDI %1 %2").arg(midi).arg(sustain ? "sustain" : "short").toStdString());
}
BENCHMARK(BM_Wave)->ArgsProduct({{48, 69, 100}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The first request of a recording: read it from the resource bundle, then make the note.
static void BM_WaveFirstLoad(benchmark::State& state) {
    for (auto _ : state) {
        HarmonicaSamples samples;
        benchmark::DoNotOptimize(readyWave(samples, 69, false));
    }
}
BENCHMARK(BM_WaveFirstLoad)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
