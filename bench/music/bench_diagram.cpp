#include "music/theory.h"

#include <benchmark/benchmark.h>

using namespace reedwise;

// The largest diagram: a 13-hole tuning with the slider rows, chromatic scale.
static void BM_LargestDiagram(benchmark::State& state) {
    const HarpTuning& tuning = harpTunings()[11];
    const QList<ScaleTone> tones = scaleDefinitions()[16].tones(0);
    for (auto _ : state) {
        HarpDiagram diagram(0, HarpRegister::standard, true, tones, tuning);
        benchmark::DoNotOptimize(diagram);
    }
}
BENCHMARK(BM_LargestDiagram)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
