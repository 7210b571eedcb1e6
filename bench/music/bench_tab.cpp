#include "music/tab_text.h"
#include "music/tab_transposition.h"

#include <benchmark/benchmark.h>

using namespace reedwise;

namespace {

// 2,000 tokens on 100 lines: notes, bends, chords, bars and lyrics, as a long tune is pasted.
QString longTab() {
    const QStringList bar = {
        QStringLiteral("-2"),     QStringLiteral("-3'"), QStringLiteral("4"), QStringLiteral("-4'"),
        QStringLiteral("(-4-5)"), QStringLiteral("|"),   QStringLiteral("6"), QStringLiteral("-6"),
        QStringLiteral("yeah"),   QStringLiteral("-3''")};
    QStringList lines;
    for (int line = 0; line < 100; ++line) {
        lines.append((bar + bar).join(u' '));
    }
    return lines.join(u'\n');
}

const TabSetting secondPosition{KeySelection(0, 2), 0, HarpRegister::standard, false, true};

} // namespace

static void BM_ParseTab(benchmark::State& state) {
    const QString text = longTab();
    const TabHarp harp = secondPosition.harp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseTab(text, harp));
    }
}
BENCHMARK(BM_ParseTab)->Unit(benchmark::kMillisecond);

// Parsing, then re-tabbing for another position and harp key, as the tab sheet does per edit.
static void BM_ParseAndTranspose(benchmark::State& state) {
    const QString text = longTab();
    const TabSetting target{KeySelection(9, 3), 2, HarpRegister::standard, false, true};
    for (auto _ : state) {
        const ParsedTab tab = parseTab(text, secondPosition.harp());
        benchmark::DoNotOptimize(transposeTab(tab, secondPosition, target,
                                              TabTransposeMode::keepDegrees, TabStyle::plain));
    }
}
BENCHMARK(BM_ParseAndTranspose)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
