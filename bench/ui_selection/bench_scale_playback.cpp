// The scale playback as the sink hears it: the controller with the real note player plays the
// scale upwards and the null sink's monitor is recorded. Each note's onset is its first
// audible sample after a silent stretch; the spacing of onsets is compared with the beat.
// Needs the test sound server: source scripts/test-env.sh; start_test_services.
#include "monitor_recorder.h"

#include "l10n/interface_language.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "common/sink_monitor_main.h"
#include "common/spin_until.h"

#include <algorithm>
#include <cmath>
#include <numeric>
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

// Onsets (sample indices) in [from, to): the first sample above the capture's last bit after
// at least 5 ms of silence. The sink is digitally silent between notes, so this is where a
// note's 5 ms rise begins, whatever its waveform; a higher threshold would move with it.
std::vector<std::size_t> onsets(std::size_t from, std::size_t to) {
    const auto& x = recorder->samples();
    const std::size_t gap = MonitorRecorder::rate / 200;
    std::vector<std::size_t> found;
    std::size_t silent = gap;
    for (std::size_t k = from; k < std::min(to, x.size()); ++k) {
        if (std::abs(x[k]) > 1.5 / 32768) {
            if (silent >= gap) {
                found.push_back(k);
            }
            silent = 0;
        } else {
            ++silent;
        }
    }
    return found;
}

struct Playback {
    InterfaceLanguage language{[] { return QStringList{QStringLiteral("ru")}; }};
    std::unique_ptr<ReedwiseScreenState> state;

    Playback() {
        PlatformServices services;
        services.createAudioPlayer = [engine = std::make_shared<AudioEngine>()] {
            return std::make_unique<EngineAudioPlayer>(engine);
        };
        state = std::make_unique<ReedwiseScreenState>(services, language, [](AppLanguage) {});
        state->initState();
        spinUntil([&] { return !state->loading(); }, 5000);
    }
    ~Playback() {
        state->dispose();
        spinUntil([] { return false; }, 300);
    }

    struct Heard {
        // Spacing of the onsets at the sink.
        std::vector<double> spacings;
        // Spacing of the notes' starts in the controller (each highlight).
        std::vector<double> startSpacings;
        // From a note's start in the controller to its onset at the sink.
        std::vector<double> latencies;
    };

    // Plays the scale once.
    Heard play() {
        const std::size_t from = recorder->size();
        std::vector<double> starts;
        std::optional<int> lit;
        const auto watch = QObject::connect(state.get(), &ReedwiseScreenState::changed, [&] {
            if (state->soundingMidi() && state->soundingMidi() != lit) {
                starts.push_back(now());
            }
            lit = state->soundingMidi();
        });
        state->toggleScalePlayback(ScalePlaybackDirection::ascending);
        if (!spinUntil([&] { return !state->scaleDirection(); }, 20000)) {
            throw std::runtime_error("the playback did not end");
        }
        // The last note's fade and the sound server's queue.
        spinUntil([] { return false; }, 400);
        QObject::disconnect(watch);
        const std::vector<std::size_t> found = onsets(from, recorder->size());
        if (found.size() != std::size_t(state->scaleNotes().size()) ||
            starts.size() != found.size()) {
            throw std::runtime_error("found " + std::to_string(found.size()) + " onsets");
        }
        Heard heard;
        for (std::size_t i = 0; i < found.size(); ++i) {
            heard.latencies.push_back(recorder->timeOf(found[i]) - starts[i]);
            if (i > 0) {
                heard.spacings.push_back(double(found[i] - found[i - 1]) * 1000.0 /
                                         MonitorRecorder::rate);
                heard.startSpacings.push_back(starts[i] - starts[i - 1]);
            }
        }
        return heard;
    }
};

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The 95th percentile of the distance from the mean.
double jitterP95(const std::vector<double>& values) {
    const double m = mean(values);
    std::vector<double> deviation;
    for (const double v : values) {
        deviation.push_back(std::abs(v - m));
    }
    std::sort(deviation.begin(), deviation.end());
    return deviation[std::size_t(0.95 * double(deviation.size() - 1))];
}

struct Collected {
    std::vector<double> spacings, startSpacings, latencies;
    void add(const Playback::Heard& heard) {
        spacings.insert(spacings.end(), heard.spacings.begin(), heard.spacings.end());
        startSpacings.insert(startSpacings.end(), heard.startSpacings.begin(),
                             heard.startSpacings.end());
        latencies.insert(latencies.end(), heard.latencies.begin(), heard.latencies.end());
    }
};

void report(benchmark::State& bench, const Collected& c, double beat) {
    bench.counters["beat_ms"] = beat;
    // At the sink.
    bench.counters["beat_error_mean_ms"] = mean(c.spacings) - beat;
    bench.counters["jitter_p95_ms"] = jitterP95(c.spacings);
    bench.counters["spacing_min_ms"] = *std::min_element(c.spacings.begin(), c.spacings.end());
    bench.counters["spacing_max_ms"] = *std::max_element(c.spacings.begin(), c.spacings.end());
    // In the controller: the beat plus each note's start-up.
    bench.counters["start_error_mean_ms"] = mean(c.startSpacings) - beat;
    bench.counters["start_jitter_p95_ms"] = jitterP95(c.startSpacings);
    // From a note's start to its sound at the sink.
    bench.counters["output_latency_min_ms"] =
        *std::min_element(c.latencies.begin(), c.latencies.end());
    bench.counters["output_latency_max_ms"] =
        *std::max_element(c.latencies.begin(), c.latencies.end());
    bench.counters["spacings"] = double(c.spacings.size());
}

// Every note of the scale is new: its tone is made and written before it can start.
void BM_ScalePlaybackNewTones(benchmark::State& bench) {
    Playback playback;
    Collected all;
    int key = 0;
    for (auto _ : bench) {
        playback.state->change(playback.state->settings().copyWith({.keys = KeySelection(key, 1)}));
        key += 1;
        const double started = now();
        all.add(playback.play());
        bench.SetIterationTime((now() - started) / 1000);
    }
    report(bench, all, double(scaleBeat(playback.state->settings().tempo()).count()));
}
BENCHMARK(BM_ScalePlaybackNewTones)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same scale again: every tone is in the cache and its file written.
void BM_ScalePlaybackCachedTones(benchmark::State& bench) {
    Playback playback;
    playback.play();
    Collected all;
    for (auto _ : bench) {
        const double started = now();
        all.add(playback.play());
        bench.SetIterationTime((now() - started) / 1000);
    }
    report(bench, all, double(scaleBeat(playback.state->settings().tempo()).count()));
}
BENCHMARK(BM_ScalePlaybackCachedTones)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return reedwise::bench::runWithSinkMonitor(argc, argv, clock_, recorder);
}
