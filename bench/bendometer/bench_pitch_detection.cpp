// Time per frame of our detector, its first stage alone (the detector before the octave check
// and the refinement were added), the plain algorithm and aubio's yin, yinfast and yinfft on
// the same frames: tones at 82, 200, 440 and 1000 Hz with their second harmonic, as the
// microphone gives a played note, and white noise (no pitch, the silence between notes).
// All cases run in one process with their repetitions randomly interleaved, so that a load
// from elsewhere on the machine falls on every case alike; the tables use medians of the CPU
// time, which leaves out the time the process waits for a core on a loaded machine.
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

#include <cmath>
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

// "/rate/kind", the tail of a case's name.
std::string caseSuffix(int rate, int f0) {
    std::string suffix = "/";
    suffix += std::to_string(rate);
    suffix += '/';
    suffix += kindName(f0);
    return suffix;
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

// Medians of the runs' CPU time, by benchmark name without the aggregate suffix.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void registerCase(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.05)
        ->Unit(benchmark::kMicrosecond);
}

const char* const aubioMethods[] = {"yin", "yinfast", "yinfft"};

void registerComparison() {
    for (const int rate : rates)
        for (const int f0 : pitches) {
            const std::string suffix = caseSuffix(rate, f0);
            const QByteArray frame = frameOf(rate, f0);
            registerCase("ours" + suffix, [frame, rate](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(detectFrequency(frame, rate));
            });
            registerCase("first" + suffix, [frame, rate](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(
                        traceDetection(frame, rate, -1, DetectionStages::firstOnly));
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
    std::printf("\nMedian CPU us per frame, and ours / peer (below 1: ours is faster); first: the\n"
                "first stage alone, as the detector was before its second stage\n");
    std::printf("%-6s %-6s %8s %8s %8s %8s %8s %8s %9s %9s %9s\n", "rate", "frame", "first", "ours",
                "yin", "yinfast", "yinfft", "/yin", "/yinfast", "first/fft", "ours/fft");
    for (const int rate : rates)
        for (const int f0 : pitches) {
            const std::string suffix = caseSuffix(rate, f0);
            const double ours = m.at("ours" + suffix), first = m.at("first" + suffix);
            const double yin = m.at("yin" + suffix), fast = m.at("yinfast" + suffix),
                         fft = m.at("yinfft" + suffix);
            char firstRatio[16] = "-", fftRatio[16] = "-";
            // FFTW takes a slow path for the prime 683-sample frame at 8000 Hz.
            if (rate != 8000) {
                std::snprintf(firstRatio, sizeof firstRatio, "%.2f", first / fft);
                std::snprintf(fftRatio, sizeof fftRatio, "%.2f", ours / fft);
            }
            std::printf("%-6d %-6s %8.1f %8.1f %8.1f %8.1f %8.1f %8.2f %9.2f %9s %9s\n", rate,
                        kindName(f0).c_str(), first, ours, yin, fast, fft, ours / yin, ours / fast,
                        firstRatio, fftRatio);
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
    std::printf(
        "\nNoise frames (no lag stops early), median us. direct: every lag summed directly;\n"
        "fft: every lag from the FFT; L: L lags directly, then the FFT. Break-even: the\n"
        "lags whose direct sums cost as much as the FFT path; lambda: break-even as a\n"
        "multiple of size log2(size) / window; limit: directLagLimit(), the rule.\n");
    std::printf("%-6s %6s %5s %8s %8s %9s %10s %7s %6s %8s %8s\n", "rate", "maxLag", "size", "fft",
                "direct", "us/lag", "break-even", "lambda", "limit", "chosen", "yinfft");
    for (const int rate : rates) {
        const std::string r = std::to_string(rate);
        const int maxLag = maxLagAt(rate);
        const int n = frameSampleCount(rate);
        const int size = FftCorrelation::transformSize(n);
        const double fftOnly = m.at("fftOnly/" + r);
        const double directOnly = m.at("direct/" + r + "/" + std::to_string(maxLag));
        // The direct run's decoding and level pass are counted in with its lags.
        const double perLag = directOnly / maxLag;
        const double breakEven = fftOnly / perLag;
        const double lambda = breakEven * (n - maxLag) / (size * std::log2(double(size)));
        std::printf("%-6d %6d %5d %8.2f %8.2f %9.4f %10.0f %7.2f %6d %8.2f %8.2f\n", rate, maxLag,
                    size, fftOnly, directOnly, perLag, breakEven, lambda, directLagLimit(rate),
                    m.at("chosen/" + r), m.at("yinfft/" + r));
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
