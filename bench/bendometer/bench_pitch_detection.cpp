// Time per frame of our detector, the plain algorithm and aubio's yin, yinfast and yinfft on
// the same frames: tones at 82, 200, 440 and 1000 Hz with their second harmonic, as the
// microphone gives a played note, and white noise (no pitch, the silence between notes).
// All cases run in one process with their repetitions randomly interleaved, so that a load
// from elsewhere on the machine falls on every case alike; the tables use medians.
//
//   bench_pitch_detection              ours against aubio, and the ratio table
//   bench_pitch_detection --crossover  cost of the direct sums and of the FFT path by lag,
//                                      the data behind directLagLimit()
#include "aubio_detector.h"
#include "bendometer/fft_correlation.h"
#include "bendometer/pitch_detection.h"
#include "direct_yin.h"
#include "pcm_signals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace reedwise;
using namespace reedwise::test;

namespace {

const int rates[] = {8000, 24000, 44100, 48000};
const int pitches[] = {82, 200, 440, 1000, 0}; // 0: noise

std::string kindName(int f0) {
    return f0 ? std::to_string(f0) + "Hz" : std::string("noise");
}

QByteArray frameOf(int rate, int f0) {
    if (f0)
        return toPcm(tone(f0, rate, frameSampleCount(rate), {{1, 0.4}, {2, 0.2}}));
    std::mt19937 rng(3);
    std::normal_distribution<double> white(0.0, 0.2);
    std::vector<double> x(std::size_t(frameSampleCount(rate)));
    for (double& v : x)
        v = white(rng);
    return toPcm(x);
}

// Medians of the runs, by benchmark name without the aggregate suffix.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void registerCase(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.05)
        ->Unit(benchmark::kMicrosecond);
}

const char* const aubioMethods[] = {"yin", "yinfast", "yinfft"};

void registerComparison() {
    for (const int rate : rates)
        for (const int f0 : pitches) {
            const std::string suffix = "/" + std::to_string(rate) + "/" + kindName(f0);
            const QByteArray frame = frameOf(rate, f0);
            registerCase("ours" + suffix, [frame, rate](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(detectFrequency(frame, rate));
            });
            if (rate <= 24000)
                registerCase("plain" + suffix, [frame, rate](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(directDetectFrequency(frame, rate));
                });
            for (const char* method : aubioMethods)
                registerCase(
                    std::string(method) + suffix, [frame, rate, method](benchmark::State& state) {
                        bench::AubioDetector detector(method, frameSampleCount(rate), rate);
                        for (auto _ : state)
                            benchmark::DoNotOptimize(detector.detect(frame));
                    });
        }
}

void printComparison(const std::map<std::string, double>& m) {
    std::printf("\nMedian us per frame, and ours / peer (below 1: ours is faster)\n");
    std::printf("%-6s %-6s %8s %8s %8s %8s %8s %9s %9s\n", "rate", "frame", "ours", "yin",
                "yinfast", "yinfft", "/yin", "/yinfast", "/yinfft");
    for (const int rate : rates)
        for (const int f0 : pitches) {
            const std::string suffix = "/" + std::to_string(rate) + "/" + kindName(f0);
            const double ours = m.at("ours" + suffix);
            const double yin = m.at("yin" + suffix), fast = m.at("yinfast" + suffix),
                         fft = m.at("yinfft" + suffix);
            char fftRatio[16] = "-";
            // FFTW takes a slow path for the prime 683-sample frame at 8000 Hz.
            if (rate != 8000)
                std::snprintf(fftRatio, sizeof fftRatio, "%.2f", ours / fft);
            std::printf("%-6d %-6s %8.1f %8.1f %8.1f %8.1f %8.2f %9.2f %9s\n", rate,
                        kindName(f0).c_str(), ours, yin, fast, fft, ours / yin, ours / fast,
                        fftRatio);
        }
}

// The direct sums to a given lag, and the FFT path: noise stops nowhere, so a limit of L
// sums L lags directly and then takes the rest from the FFT; a limit of maxLag never uses
// the FFT.
constexpr int lagSteps = 8;

int maxLagAt(int rate) {
    return rate / 45 + 2;
}

void registerCrossover() {
    for (const int rate : rates) {
        const QByteArray noise = frameOf(rate, 0);
        for (int step = 0; step <= lagSteps; ++step) {
            const int lags = maxLagAt(rate) * step / lagSteps;
            registerCase("direct/" + std::to_string(rate) + "/" + std::to_string(lags),
                         [noise, rate, lags](benchmark::State& state) {
                             for (auto _ : state)
                                 benchmark::DoNotOptimize(traceDetection(noise, rate, lags));
                         });
        }
        registerCase("fftOnly/" + std::to_string(rate), [noise, rate](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(traceDetection(noise, rate, 0));
        });
        registerCase("chosen/" + std::to_string(rate), [noise, rate](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(traceDetection(noise, rate));
        });
        registerCase("yinfft/" + std::to_string(rate), [noise, rate](benchmark::State& state) {
            bench::AubioDetector detector("yinfft", frameSampleCount(rate), rate);
            for (auto _ : state)
                benchmark::DoNotOptimize(detector.detect(noise));
        });
    }
}

void printCrossover(const std::map<std::string, double>& m) {
    std::printf("\nNoise frames, median us: L lags summed directly, then the FFT for the rest\n");
    std::printf("(L = maxLag: direct only). Break-even: the lag at which the direct sums alone\n");
    std::printf("cost as much as the FFT path alone.\n");
    std::printf("%-6s %6s %6s %8s %8s %8s %8s %10s %6s %8s\n", "rate", "maxLag", "fft", "fftOnly",
                "direct", "base", "us/lag", "break-even", "limit", "chosen");
    for (const int rate : rates) {
        const std::string r = std::to_string(rate);
        const int maxLag = maxLagAt(rate);
        // Runs with 0 < L < maxLag cost base + fft + slope L: a least-squares line through
        // them gives the slope; the direct-only run then gives the base (decoding, mean,
        // level), and the FFT-only run less the base the FFT path's own cost.
        double sl = 0, st = 0, sll = 0, slt = 0;
        const int points = lagSteps - 1;
        for (int step = 1; step < lagSteps; ++step) {
            const double lags = double(maxLag * step / lagSteps);
            const double t = m.at("direct/" + r + "/" + std::to_string(int(lags)));
            sl += lags;
            st += t;
            sll += lags * lags;
            slt += lags * t;
        }
        const double slope = (points * slt - sl * st) / (points * sll - sl * sl);
        const double directOnly = m.at("direct/" + r + "/" + std::to_string(maxLag));
        const double base = directOnly - slope * maxLag;
        const double fftOnly = m.at("fftOnly/" + r);
        const double breakEven = (fftOnly - base) / slope;
        std::printf("%-6d %6d %6d %8.2f %8.2f %8.2f %8.4f %10.0f %6d %8.2f   yinfft %.2f\n", rate,
                    maxLag, FftCorrelation::transformSize(frameSampleCount(rate)), fftOnly,
                    directOnly, base, slope, breakEven, directLagLimit(rate), m.at("chosen/" + r),
                    m.at("yinfft/" + r));
        std::printf("       L:");
        for (int step = 0; step <= lagSteps; ++step) {
            const int lags = maxLag * step / lagSteps;
            std::printf(" %d=%.1f", lags, m.at("direct/" + r + "/" + std::to_string(lags)));
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    bool crossover = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crossover") == 0)
            crossover = true;
        else
            args.push_back(argv[i]);
    }
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (crossover)
        registerCrossover();
    else
        registerComparison();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (crossover)
        printCrossover(reporter.medians);
    else
        printComparison(reporter.medians);
    benchmark::Shutdown();
    return 0;
}
