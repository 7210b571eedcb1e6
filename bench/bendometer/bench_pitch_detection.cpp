// Time per frame of our detector, the plain algorithm and aubio's yin, yinfast and yinfft on
// the same frames: 440 Hz with its second harmonic, as the microphone gives a played note.
#include "aubio_detector.h"
#include "bendometer/pitch_detection.h"
#include "direct_yin.h"
#include "pcm_signals.h"

#include <benchmark/benchmark.h>

using namespace reedwise;
using namespace reedwise::test;

namespace {

QByteArray noteFrame(int rate, double f0 = 440) {
    return toPcm(tone(f0, rate, frameSampleCount(rate), {{1, 0.4}, {2, 0.2}}));
}

void ours(benchmark::State& state) {
    const int rate = int(state.range(0));
    const QByteArray frame = noteFrame(rate, double(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(detectFrequency(frame, rate));
}

void direct(benchmark::State& state) {
    const int rate = int(state.range(0));
    const QByteArray frame = noteFrame(rate, double(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(directDetectFrequency(frame, rate));
}

template <const char* Method> void aubio(benchmark::State& state) {
    const int rate = int(state.range(0));
    const QByteArray frame = noteFrame(rate, double(state.range(1)));
    bench::AubioDetector detector(Method, frameSampleCount(rate), rate);
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.detect(frame));
}

// Without a pitch every lag is computed: the detector's worst case.
void oursNoise(benchmark::State& state) {
    const int rate = int(state.range(0));
    std::mt19937 rng(3);
    std::normal_distribution<double> white(0.0, 0.2);
    std::vector<double> x(std::size_t(frameSampleCount(rate)));
    for (double& v : x)
        v = white(rng);
    const QByteArray frame = toPcm(x);
    for (auto _ : state)
        benchmark::DoNotOptimize(detectFrequency(frame, rate));
}

constexpr char yin[] = "yin";
constexpr char yinfast[] = "yinfast";
constexpr char yinfft[] = "yinfft";

void rates(benchmark::internal::Benchmark* b) {
    for (int rate : {8000, 24000, 48000})
        b->Args({rate, 440});
    b->Args({24000, 82}); // low E of a bass harmonica: long lags
    b->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(ours)->Apply(rates);
BENCHMARK(direct)->Apply(rates);
BENCHMARK_TEMPLATE(aubio, yin)->Apply(rates);
BENCHMARK_TEMPLATE(aubio, yinfast)->Apply(rates);
BENCHMARK_TEMPLATE(aubio, yinfft)->Apply(rates);
BENCHMARK(oursNoise)
    ->Arg(8000)
    ->Arg(24000)
    ->Arg(48000)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
