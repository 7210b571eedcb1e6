#pragma once

// Frames of harmonica tones with a known fundamental, made from the shipped recordings by the
// tone renderer, for the detector's accuracy tests and benchmarks:
//  - steady notes: each MIDI number rendered as the player renders it;
//  - weak fundamentals: the same notes with the fundamental cut to 6, 12 or 18 dB under the
//    second harmonic;
//  - the top octave re-pitched from several recordings (the renderer alone serves every note
//    from 94 up with the MIDI 96 recording);
//  - glides: a note bent down a semitone and back, as a player bends a draw note;
//  - synthetic tones of five partials whose fundamental lies 6, 12 or 18 dB under the second
//    harmonic, with a third harmonic 24 dB under it.
// The truth of a steady note is the peak of a Hann-windowed FFT over its whole loop; a glide's
// is its rendered instantaneous frequency averaged over the frame.
#include "audio/harmonica_samples.h"
#include "bendometer/pitch_detection.h"
#include "pcm_signals.h"
#include "support/wait_task.h"

#include <fftw3.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace reedwise::test {

struct MaterialFrame {
    std::string set; // "steady", "weak 6 dB", ..., "re-pitched", "glide"
    int midi;
    double truth; // Hz
    std::vector<double> samples;
};

namespace material {

inline constexpr int sourceRate = HarmonicaSamples::sampleRate;
// The band of every frame, at both rates. The renderer re-pitches by linear interpolation,
// which folds the recordings' upper harmonics back below 16 kHz as inharmonic tones (at MIDI
// 106, 6 to 9 dB under the fundamental at 13.4 kHz); a played harmonica has none, and below
// this edge they are weak.
inline constexpr double bandEdge = 10800;

// Band-limited interpolation through a Blackman-windowed sinc cut off at the band edge;
// `position` is in input samples. The kernel is tabulated finely and read linearly.
class SincKernel {
public:
    static constexpr int half = 24;
    static constexpr int steps = 512; // per input sample

    SincKernel()
        : m_table(std::size_t(2 * half * steps) + 2) {
        const double cutoff = bandEdge / (sourceRate / 2.0);
        for (std::size_t i = 0; i < m_table.size(); ++i) {
            const double d = double(i) / steps - half;
            const double arg = std::numbers::pi * cutoff * d;
            const double sinc = d == 0 ? 1.0 : std::sin(arg) / arg;
            const double w = std::abs(d) >= half
                                 ? 0.0
                                 : 0.42 + 0.5 * std::cos(std::numbers::pi * d / half) +
                                       0.08 * std::cos(2 * std::numbers::pi * d / half);
            m_table[i] = cutoff * sinc * w;
        }
    }

    double at(const std::vector<double>& in, double position) const {
        const int centre = int(std::floor(position));
        double sum = 0;
        for (int i = centre - half + 1; i <= centre + half; ++i) {
            if (i < 0 || i >= int(in.size()))
                continue;
            const double t = (position - i + half) * steps;
            const auto k = std::size_t(t);
            const double f = t - double(k);
            sum += in[std::size_t(i)] * (m_table[k] + (m_table[k + 1] - m_table[k]) * f);
        }
        return sum;
    }

private:
    std::vector<double> m_table;
};

inline const SincKernel& sinc() {
    static const SincKernel kernel;
    return kernel;
}

inline std::vector<double> resample(const std::vector<double>& in, int toRate) {
    const double ratio = double(sourceRate) / toRate;
    std::vector<double> out(std::size_t(double(in.size()) / ratio));
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = sinc().at(in, double(k) * ratio);
    return out;
}

struct Spectrum {
    std::vector<fftw_complex> bins;
    int size;
};

inline Spectrum spectrumOf(const std::vector<double>& x, bool hann) {
    Spectrum s{std::vector<fftw_complex>(x.size() / 2 + 1), int(x.size())};
    std::vector<double> in(x);
    if (hann)
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] *= 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(in.size()));
    const fftw_plan plan = fftw_plan_dft_r2c_1d(s.size, in.data(), s.bins.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return s;
}

inline double power(const fftw_complex& c) {
    return c[0] * c[0] + c[1] * c[1];
}

// The strongest spectral peak within 60 cents of the nominal fundamental.
inline double measuredFundamental(const std::vector<double>& x, double nominal) {
    const Spectrum s = spectrumOf(x, true);
    const double binHz = double(sourceRate) / s.size;
    const auto logMagnitude = [&](int k) { return 0.5 * std::log(power(s.bins[k]) + 1e-300); };
    const int low = int(nominal * std::pow(2.0, -0.6 / 12) / binHz);
    const int high = int(nominal * std::pow(2.0, 0.6 / 12) / binHz) + 1;
    int peak = low;
    for (int k = low; k <= high; ++k)
        if (logMagnitude(k) > logMagnitude(peak))
            peak = k;
    // A Hann window's main lobe is close to a parabola in log magnitude.
    const double a = logMagnitude(peak - 1), b = logMagnitude(peak), c = logMagnitude(peak + 1);
    return (peak + (a - c) * 0.5 / (a - 2 * b + c)) * binHz;
}

// The energy of the band around harmonic h of f0, half a fundamental wide on each side.
inline std::pair<int, int> harmonicBand(int h, double f0, const Spectrum& s) {
    const double binHz = double(sourceRate) / s.size;
    const int last = int(s.bins.size()) - 1;
    return {std::clamp(int(std::ceil((h - 0.5) * f0 / binHz)), 1, last),
            std::clamp(int(std::floor((h + 0.5) * f0 / binHz)), 1, last)};
}

// The loop with its fundamental cut to `belowSecond` dB under its second harmonic. The loop
// holds whole periods, so the FFT over it has no leakage to speak of.
inline std::vector<double> weakened(const std::vector<double>& loop, double f0,
                                    double belowSecond) {
    Spectrum s = spectrumOf(loop, false);
    const auto bandEnergy = [&](std::pair<int, int> band) {
        double e = 0;
        for (int k = band.first; k <= band.second; ++k)
            e += power(s.bins[std::size_t(k)]);
        return e;
    };
    const auto first = harmonicBand(1, f0, s);
    const double target = bandEnergy(harmonicBand(2, f0, s)) * std::pow(10.0, -belowSecond / 10);
    const double gain = std::min(1.0, std::sqrt(target / std::max(bandEnergy(first), 1e-300)));
    for (int k = first.first; k <= first.second; ++k) {
        s.bins[std::size_t(k)][0] *= gain;
        s.bins[std::size_t(k)][1] *= gain;
    }
    std::vector<double> out(loop.size());
    const fftw_plan plan = fftw_plan_dft_c2r_1d(s.size, s.bins.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    for (double& v : out)
        v /= s.size;
    return out;
}

inline std::vector<double> decode(const QByteArray& wave) {
    std::vector<double> x;
    for (qsizetype i = HarmonicaSamples::headerSize; i + 1 < wave.size(); i += 2)
        x.push_back(qFromLittleEndian<qint16>(wave.constData() + i) / 32768.0);
    return x;
}

inline std::vector<double> tiled(const std::vector<double>& loop, std::size_t count) {
    std::vector<double> out;
    while (out.size() < count)
        out.insert(out.end(), loop.begin(), loop.end());
    out.resize(count);
    return out;
}

// The sustained loop of a note at 32000 Hz, from the recording the renderer picks, or from
// another recording re-pitched to the same note by the renderer.
class Renderer {
public:
    std::vector<double> loop(int midi) {
        return decode(waitTask(m_samples.wave(Pitch(midi), true)));
    }

    // The note `midi` made from the recording `source` and its nominal fundamental: the
    // renderer is handed that recording in place of the MIDI 96 one and asked for the note
    // that then lands on `midi`.
    std::pair<std::vector<double>, double> loopFrom(int source, int midi) {
        constexpr int used = 96;
        const int asked = midi + used - source;
        HarmonicaSamples swapped([source](int) { return HarmonicaSamples::loadResource(source); });
        std::vector<double> x = decode(waitTask(swapped.wave(Pitch(asked), true)));
        double ratio = 1;
        for (const auto& r : HarmonicaSamples::recordingTable) {
            if (r.midi == source)
                ratio *= r.measuredFrequency;
            if (r.midi == used)
                ratio /= r.measuredFrequency;
        }
        return {std::move(x), Pitch(asked).frequency() * ratio};
    }

private:
    HarmonicaSamples m_samples;
};

} // namespace material

struct MaterialOptions {
    int rate = 24000;
    int lowMidi = 31;
    int highMidi = 107;
    int midiStep = 1;
    int framesPerNote = 4;
    bool weak = true;
    bool repitched = true;
    bool glides = true;
    bool synthetic = true;
};

// Frames cut from a note rendered at 32000 Hz, resampled to the rate; they start after the
// first 1000 samples and stay within the first 0.45 s, inside the note's first loop.
inline void addSteadyFrames(std::vector<MaterialFrame>& out, const std::string& set, int midi,
                            double truth, const std::vector<double>& loop,
                            const MaterialOptions& options) {
    const int n = frameSampleCount(options.rate);
    const std::vector<double> body = material::resample(
        material::tiled(loop, std::size_t(material::sourceRate) * 6 / 10), options.rate);
    const int span = int(0.45 * options.rate) - n - 1000;
    for (int f = 0; f < options.framesPerNote; ++f) {
        const auto start = body.begin() + 1000 + span * f / std::max(1, options.framesPerNote - 1);
        out.push_back({set, midi, truth, std::vector<double>(start, start + n)});
    }
}

// A semitone bend down and back over 0.6 s, raised-cosine shaped: the loop is read at a
// varying speed, and each frame's truth is the mean of the instantaneous frequency over it.
inline void addGlideFrames(std::vector<MaterialFrame>& out, int midi, double truth,
                           const std::vector<double>& loop, const MaterialOptions& options) {
    const int rate = options.rate;
    const int n = frameSampleCount(rate);
    const std::vector<double> source =
        material::tiled(loop, std::size_t(material::sourceRate) * 12 / 10);
    const int count = int(0.7 * rate);
    std::vector<double> x(static_cast<std::size_t>(count));
    std::vector<double> ratio(static_cast<std::size_t>(count));
    double position = 200;
    for (int i = 0; i < count; ++i) {
        const double t = std::clamp((double(i) / rate - 0.05) / 0.6, 0.0, 1.0);
        ratio[std::size_t(i)] =
            std::pow(2.0, -(0.5 - 0.5 * std::cos(2 * std::numbers::pi * t)) / 12);
        const double step = ratio[std::size_t(i)] * material::sourceRate / rate;
        x[std::size_t(i)] = material::sinc().at(source, position);
        position += step;
    }
    const int frames = 2 * options.framesPerNote;
    for (int f = 0; f < frames; ++f) {
        const int start = (count - n) * f / (frames - 1);
        double logSum = 0;
        for (int i = start; i < start + n; ++i)
            logSum += std::log(ratio[std::size_t(i)]);
        out.push_back({"glide", midi, truth * std::exp(logSum / n),
                       std::vector<double>(x.begin() + start, x.begin() + start + n)});
    }
}

// Tones made of partials alone: the fundamental 6, 12 or 18 dB under the second harmonic and
// the third 24 dB under it, so that the odd harmonics carry little: the plain algorithm's
// octave-high case. Band-limited like the rest.
inline void addSyntheticFrames(std::vector<MaterialFrame>& out, int midi,
                               const MaterialOptions& options) {
    const int n = frameSampleCount(options.rate);
    const double f0 = Pitch(midi).frequency();
    for (const int db : {6, 12, 18}) {
        std::vector<Partial> partials;
        const double amplitudes[] = {0.4 * std::pow(10.0, -db / 20.0), 0.4, 0.025, 0.12, 0.04};
        for (int h = 1; h <= 5; ++h)
            if (h * f0 < material::bandEdge)
                partials.push_back({double(h), amplitudes[h - 1]});
        for (int f = 0; f < options.framesPerNote; ++f)
            out.push_back({"synthetic " + std::to_string(db) + " dB", midi, f0,
                           tone(f0, options.rate, n, partials, 0.0113 * (f + 1))});
    }
}

inline std::vector<MaterialFrame> harmonicaMaterial(const MaterialOptions& options) {
    material::Renderer renderer;
    std::vector<MaterialFrame> out;
    for (int midi = options.lowMidi; midi <= options.highMidi; midi += options.midiStep) {
        const std::vector<double> loop = renderer.loop(midi);
        const double truth = material::measuredFundamental(loop, Pitch(midi).frequency());
        addSteadyFrames(out, "steady", midi, truth, loop, options);
        if (options.weak)
            for (const int db : {6, 12, 18})
                addSteadyFrames(out, "weak " + std::to_string(db) + " dB", midi, truth,
                                material::weakened(loop, truth, db), options);
        if (options.glides)
            addGlideFrames(out, midi, truth, loop, options);
        if (options.synthetic)
            addSyntheticFrames(out, midi, options);
        if (options.repitched && midi >= 90)
            for (const int source : {84, 88, 91}) {
                const auto [x, nominal] = renderer.loopFrom(source, midi);
                addSteadyFrames(out, "re-pitched", midi, material::measuredFundamental(x, nominal),
                                x, options);
            }
    }
    return out;
}

// Each frame with white noise at the given SNR (none for infinity), the same noise each run.
inline std::vector<QByteArray> withNoise(const std::vector<MaterialFrame>& frames, double snrDb) {
    std::mt19937 rng(1234);
    std::vector<QByteArray> pcm;
    pcm.reserve(frames.size());
    for (const MaterialFrame& frame : frames) {
        std::vector<double> x = frame.samples;
        if (std::isfinite(snrDb))
            addNoise(x, snrDb, rng);
        pcm.push_back(toPcm(x));
    }
    return pcm;
}

// Cents from the truth, and whether a reading is an octave (or more) off.
inline double centsOff(double reading, double truth) {
    return 1200 * std::log2(reading / truth);
}

inline bool octaveOff(double cents) {
    const double octaves = std::round(cents / 1200);
    return octaves != 0 && std::abs(cents - 1200 * octaves) <= 50;
}

} // namespace reedwise::test
