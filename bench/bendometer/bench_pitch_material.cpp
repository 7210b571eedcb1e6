// Accuracy of the detector before and after its second stage (the octave check and the
// refinement), and of aubio's yinfft, on harmonica material made by the tone renderer
// (harmonica_material.h) at 24000 and 48000 Hz, clean and with white noise at 20 and 10 dB
// SNR. "first stage" is the plain algorithm's own answer, "ours" the detector's.
//
//   bench_pitch_material             tables by MIDI range and noise, then by material set
//   bench_pitch_material --frames    also every frame read an octave off or over 10 c off
#include "aubio_detector.h"
#include "harmonica_material.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// Scores each detector on the same rendered frames and prints the tallies as tables. main calls
// run once per sample rate; run renders the frames, mixes in each noise level, asks every detector
// for a reading and files it in a Score under noise, detector and group, where a group is a MIDI
// range or a material set. printRow runs only after all frames are read, and the tables look the
// scores up by the same strings that filed them, so both sides must build those keys alike.
struct Range {
    int low, high;
};
// The ranges overlap, so the rows don't add up to the total: a frame at MIDI 107 counts in
// 97..107, 107..107 and 31..107.
const Range ranges[] = {{31, 47}, {48, 70}, {71, 83}, {84, 96}, {97, 107}, {107, 107}, {31, 107}};
const double noises[] = {INFINITY, 20.0, 10.0};

// Each frame ends up in none or in errors, so frames equals none plus errors.size(); within10 and
// octave count only frames with a reading.
struct Score {
    int frames = 0, within10 = 0, octave = 0, none = 0;
    std::vector<double> errors;

    void add(double truth, std::optional<double> reading) {
        ++frames;
        if (!reading) {
            ++none;
            return;
        }
        const double cents = centsOff(*reading, truth);
        errors.push_back(std::abs(cents));
        within10 += std::abs(cents) <= 10;
        octave += octaveOff(cents);
    }
    // The upper middle of the absolute errors: with four of them, index 2, the third smallest.
    // Frames without a reading have no error and don't move it; with no errors at all it is NaN.
    // Working on a copy leaves the stored order alone.
    double median() const {
        if (errors.empty())
            return std::nan("");
        std::vector<double> sorted = errors;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return sorted[sorted.size() / 2];
    }
};

using Detect = std::function<std::optional<double>(const QByteArray&)>;

// name is also a key into the scores, and the frame listing picks its detector by comparing it
// with "ours".
struct Detector {
    const char* name;
    Detect detect;
};

std::string noiseName(double snr) {
    return std::isfinite(snr) ? std::to_string(int(snr)) + " dB" : std::string("clean");
}

void printRow(const char* group, const std::string& noise, const char* detector, const Score& s) {
    // At least 1, so that an empty group prints 0 % instead of dividing by zero; as a double it
    // also keeps the fractions: 3 of 8 frames give 37.5 %.
    const double all = std::max(1, s.frames);
    std::printf("%-12s %-6s %-12s %6d %8.2f %8.1f%% %7.2f%% %7.1f%%\n", group, noise.c_str(),
                detector, s.frames, s.median(), 100 * s.within10 / all, 100 * s.octave / all,
                100 * s.none / all);
}

void run(int rate, bool listFrames) {
    MaterialOptions options;
    options.rate = rate;
    const std::vector<MaterialFrame> frames = harmonicaMaterial(options);
    const int n = frameSampleCount(rate);
    // The last detector below holds a reference to this object, so it must outlive the list; one
    // instance serves every noise level of this rate.
    bench::AubioDetector yinfft("yinfft", n, rate);
    const std::vector<Detector> detectors = {
        {"first stage",
         [rate](const QByteArray& pcm) {
             return traceDetection(pcm, rate, -1, DetectionStages::firstOnly).frequency;
         }},
        {"ours", [rate](const QByteArray& pcm) { return detectFrequency(pcm, rate); }},
        {"yinfft", [&](const QByteArray& pcm) { return yinfft.detect(pcm); }},
    };
    std::vector<std::string> sets;
    for (const MaterialFrame& f : frames)
        if (std::find(sets.begin(), sets.end(), f.set) == sets.end())
            sets.push_back(f.set);

    // scores[noise][detector][range or set]
    std::map<std::string, std::map<std::string, std::map<std::string, Score>>> scores;
    for (const double snr : noises) {
        // withNoise must keep the order of the frames, since pcm[i] is scored against the truth of
        // frames[i].
        const std::vector<QByteArray> pcm = withNoise(frames, snr);
        for (const Detector& d : detectors)
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const MaterialFrame& f = frames[i];
                const std::optional<double> reading = d.detect(pcm[i]);
                auto& byGroup = scores[noiseName(snr)][d.name];
                for (const Range& r : ranges)
                    if (f.midi >= r.low && f.midi <= r.high)
                        byGroup[std::to_string(r.low) + ".." + std::to_string(r.high)].add(f.truth,
                                                                                           reading);
                byGroup[f.set].add(f.truth, reading);
                if (listFrames && std::strcmp(d.name, "ours") == 0) {
                    const double cents = reading ? centsOff(*reading, f.truth) : NAN;
                    // The missing reading is tested first: its cents are NaN, and NaN > 10 is
                    // false.
                    if (!reading || std::abs(cents) > 10)
                        std::printf("  %d Hz %s %s midi %d truth %.2f: %s (%+.1f c)\n", rate,
                                    noiseName(snr).c_str(), f.set.c_str(), f.midi, f.truth,
                                    reading ? QByteArray::number(*reading, 'f', 2).constData()
                                            : "none",
                                    cents);
                }
            }
    }

    std::printf("\n%d Hz, %zu frames of %d samples per noise level\n", rate, frames.size(), n);
    std::printf("%-12s %-6s %-12s %6s %8s %9s %8s %8s\n", "MIDI", "noise", "detector", "frames",
                "median c", "<=10 c", "octave", "none");
    for (const Range& r : ranges) {
        const std::string key = std::to_string(r.low) + ".." + std::to_string(r.high);
        for (const double snr : noises)
            for (const Detector& d : detectors)
                printRow(key.c_str(), noiseName(snr), d.name, scores[noiseName(snr)][d.name][key]);
    }
    std::printf("\n%-12s %-6s %-12s %6s %8s %9s %8s %8s\n", "set", "noise", "detector", "frames",
                "median c", "<=10 c", "octave", "none");
    for (const std::string& set : sets)
        for (const double snr : noises)
            for (const Detector& d : detectors)
                printRow(set.c_str(), noiseName(snr), d.name, scores[noiseName(snr)][d.name][set]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool listFrames = argc > 1 && std::strcmp(argv[1], "--frames") == 0;
    for (const int rate : {24000, 48000})
        run(rate, listFrames);
    return 0;
}
