#include "l10n/app_strings.h"
#include "settings/app_settings.h"

#include <benchmark/benchmark.h>

using namespace reedwise;

// Reading the stored text at start-up.
static void BM_ReadStoredText(benchmark::State& state) {
    const std::string text =
        AppSettings()
            .copyWith({.language = AppLanguage::en, .keys = KeySelection(9, 2), .scaleIndex = 16})
            .toJsonText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppSettings::fromJsonText(text));
    }
}
BENCHMARK(BM_ReadStoredText)->Unit(benchmark::kMicrosecond);

// Encoding a record, done on every change of the settings.
static void BM_WriteStoredText(benchmark::State& state) {
    const AppSettings settings = AppSettings().copyWith({.keys = KeySelection(9, 2)});
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings.toJsonText());
    }
}
BENCHMARK(BM_WriteStoredText)->Unit(benchmark::kMicrosecond);

// uiText runs for every label on every rebuild: one lookup of the whole text in the Russian
// translation.
static void BM_TranslateLongestText(benchmark::State& state) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const char* text = "Microphone access denied. Allow it in the app settings and try again.";
    for (auto _ : state) {
        benchmark::DoNotOptimize(uiText(russian, text));
    }
}
BENCHMARK(BM_TranslateLongestText)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
