// Accuracy of our detector beside aubio's on a fixed set of 24000 Hz frames: the shipped
// recordings rendered over MIDI 31..120 by the tone renderer, and pure tones, each clean and
// with white noise at 30, 20 and 10 dB SNR. Prints one table per frame set.
//
// A rendered note's fundamental is its recording's, re-pitched, not the nominal frequency of
// its MIDI number: the truth of each rendered note is the peak of a Hann-windowed FFT over
// half a second of it (0.09 Hz bins, interpolated), near the nominal fundamental. Pure tones
// are made at their nominal frequency, which is their truth. The 13 recordings end at MIDI 96:
// notes 97..120 are all the MIDI 96 recording re-pitched upward, one piece of material, and
// get a table of their own (31..47 likewise all come from the MIDI 48 recording).
#include "aubio_detector.h"
#include "audio/harmonica_samples.h"
#include "bendometer/pitch_detection.h"
#include "pcm_signals.h"
#include "support/wait_task.h"

#include <QCoreApplication>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr int rate = 24000;
constexpr int framesPerNote = 3;

struct Frame {
    int midi;
    double truth; // Hz
    std::vector<double> samples;
};

// 32000 Hz to 24000 Hz through a Blackman-windowed sinc, cut off below the new Nyquist.
std::vector<double> resample(const std::vector<double>& in, int fromRate, int toRate) {
    const double ratio = double(fromRate) / toRate;
    const double cutoff = 0.9 * std::min(1.0, 1.0 / ratio);
    constexpr int half = 24;
    std::vector<double> out(std::size_t(double(in.size()) / ratio));
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double p = double(k) * ratio;
        const int centre = int(std::floor(p));
        double sum = 0;
        for (int i = centre - half + 1; i <= centre + half; ++i) {
            if (i < 0 || i >= int(in.size()))
                continue;
            const double d = p - i;
            const double arg = std::numbers::pi * cutoff * d;
            const double sinc = d == 0 ? 1.0 : std::sin(arg) / arg;
            const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * d / half) +
                             0.08 * std::cos(2 * std::numbers::pi * d / half);
            sum += in[std::size_t(i)] * cutoff * sinc * w;
        }
        out[k] = sum;
    }
    return out;
}

// The strongest spectral peak within 60 cents of the nominal fundamental, over the whole of x.
double measuredFundamental(const std::vector<double>& x, double nominal) {
    constexpr int size = 1 << 18;
    std::vector<double> in(size, 0.0);
    const std::size_t count = std::min(x.size(), std::size_t(size));
    for (std::size_t i = 0; i < count; ++i)
        in[i] = x[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count)));
    std::vector<fftw_complex> out(size / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(size, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    const double binHz = double(rate) / size;
    const auto logMagnitude = [&](int k) {
        return 0.5 * std::log(out[k][0] * out[k][0] + out[k][1] * out[k][1] + 1e-300);
    };
    const int low = int(nominal * std::pow(2.0, -0.6 / 12) / binHz);
    const int high = int(nominal * std::pow(2.0, 0.6 / 12) / binHz) + 1;
    int peak = low;
    for (int k = low; k <= high; ++k)
        if (logMagnitude(k) > logMagnitude(peak))
            peak = k;
    // A Hann window's main lobe is close to a parabola in log magnitude.
    const double a = logMagnitude(peak - 1), b = logMagnitude(peak), c = logMagnitude(peak + 1);
    const double shift = (a - c) * 0.5 / (a - 2 * b + c);
    return (peak + shift) * binHz;
}

std::vector<Frame> recordingFrames() {
    HarmonicaSamples samples;
    std::vector<Frame> frames;
    const int n = frameSampleCount(rate);
    for (int midi = 31; midi <= 120; ++midi) {
        const QByteArray wave = waitTask(samples.wave(Pitch(midi), true));
        std::vector<double> loop;
        for (qsizetype i = HarmonicaSamples::headerSize; i + 1 < wave.size(); i += 2)
            loop.push_back(qFromLittleEndian<qint16>(wave.constData() + i) / 32768.0);
        std::vector<double> body;
        while (body.size() < std::size_t(HarmonicaSamples::sampleRate) / 2)
            body.insert(body.end(), loop.begin(), loop.end());
        const std::vector<double> at24 = resample(body, HarmonicaSamples::sampleRate, rate);
        const double truth = measuredFundamental(at24, Pitch(midi).frequency());
        for (int f = 0; f < framesPerNote; ++f) {
            const auto start = at24.begin() + 1000 + f * 1500;
            frames.push_back({midi, truth, std::vector<double>(start, start + n)});
        }
    }
    return frames;
}

std::vector<Frame> pureToneFrames() {
    std::vector<Frame> frames;
    const int n = frameSampleCount(rate);
    for (int midi = 31; midi <= 120; ++midi)
        for (int f = 0; f < framesPerNote; ++f) {
            const double hz = Pitch(midi).frequency();
            frames.push_back({midi, hz, tone(hz, rate, n, {{1, 0.5}}, 0.0137 * (f + 1))});
        }
    return frames;
}

struct Score {
    std::vector<double> errors; // absolute cents, frames with a reading
    int frames = 0, within10 = 0, gross = 0, octave = 0, none = 0;

    void add(const Frame& frame, std::optional<double> reading) {
        ++frames;
        if (!reading || !(*reading > 0)) {
            ++none;
            return;
        }
        const double cents = 1200 * std::log2(*reading / frame.truth);
        const double error = std::abs(cents);
        errors.push_back(error);
        within10 += error <= 10;
        gross += error > 50;
        const double octaves = std::round(cents / 1200);
        octave += octaves != 0 && std::abs(cents - 1200 * octaves) <= 50;
    }
    double medianError() const {
        if (errors.empty())
            return std::nan("");
        std::vector<double> sorted = errors;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
};

using Detect = std::function<std::optional<double>(const QByteArray&)>;

void report(const char* title, const std::vector<Frame>& frames, int lowMidi, int highMidi) {
    const int n = frameSampleCount(rate);
    bench::AubioDetector yin("yin", n, rate), yinfast("yinfast", n, rate),
        yinfft("yinfft", n, rate);
    const std::vector<std::pair<const char*, Detect>> detectors = {
        {"ours", [](const QByteArray& pcm) { return detectFrequency(pcm, rate); }},
        {"aubio yin", [&](const QByteArray& pcm) { return yin.detect(pcm); }},
        {"aubio yinfast", [&](const QByteArray& pcm) { return yinfast.detect(pcm); }},
        {"aubio yinfft", [&](const QByteArray& pcm) { return yinfft.detect(pcm); }},
    };
    std::printf("\n%s, MIDI %d..%d, %d Hz\n", title, lowMidi, highMidi, rate);
    std::printf("%-7s %-14s %7s %12s %10s %9s %9s %9s\n", "noise", "detector", "frames",
                "median |c|", "<=10 c", ">50 c", "octave", "none");
    for (const double snr : {double(INFINITY), 30.0, 20.0, 10.0}) {
        std::mt19937 rng(1234);
        std::vector<QByteArray> pcm;
        std::vector<const Frame*> used;
        for (const Frame& frame : frames) {
            if (frame.midi < lowMidi || frame.midi > highMidi)
                continue;
            std::vector<double> x = frame.samples;
            if (std::isfinite(snr))
                addNoise(x, snr, rng);
            pcm.push_back(toPcm(x));
            used.push_back(&frame);
        }
        for (const auto& [name, detect] : detectors) {
            Score score;
            for (std::size_t i = 0; i < pcm.size(); ++i)
                score.add(*used[i], detect(pcm[i]));
            const double all = score.frames;
            std::printf("%-7s %-14s %7d %12.2f %9.1f%% %8.1f%% %8.1f%% %8.1f%%\n",
                        std::isfinite(snr) ? qPrintable(QStringLiteral("%1 dB").arg(snr)) : "clean",
                        name, score.frames, score.medianError(), 100 * score.within10 / all,
                        100 * score.gross / all, 100 * score.octave / all, 100 * score.none / all);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<Frame> recordings = recordingFrames();
    const std::vector<Frame> tones = pureToneFrames();
    std::vector<double> offsets;
    for (const Frame& frame : recordings)
        offsets.push_back(1200 * std::log2(frame.truth / Pitch(frame.midi).frequency()));
    std::sort(offsets.begin(), offsets.end());
    std::printf("Measured fundamentals of the rendered notes against the nominal ones: "
                "%.2f to %+.2f cents, median %+.2f\n",
                offsets.front(), offsets.back(), offsets[offsets.size() / 2]);
    report("Recordings re-pitched by the tone renderer", recordings, 31, 96);
    report("The MIDI 96 recording re-pitched upward (one recording, not independent)", recordings,
           97, 120);
    report("Pure tones", tones, 31, 120);
    // Above MIDI 107 (3951 Hz) the fundamental lies outside the detectable range.
    report("Pure tones, detectable range only", tones, 31, 107);
    return 0;
}
