#include "music/theory.h"

#include <benchmark/benchmark.h>

using namespace reedwise;

// The largest diagram: power-bender-lucky-13 (13 holes) with the slider switch on, chromatic
// scale. The tuning has no slider reeds; its slider rows are its reeds one semitone up.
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
