#pragma once

#include "music/theory.h"

#include <QByteArray>

#include <optional>

namespace reedwise {

// Samples in one frame at the given rate: ceil(rate * 2048 / 24000), about 85.3 ms.
int frameSampleCount(int sampleRate);

// Fundamental frequency (Hz) of one frame of mono signed 16-bit little-endian PCM, or none.
// The frame must hold exactly frameSampleCount(sampleRate) samples. Pure; never throws.
// Two stages: the plain YIN search finds a period; the second refines it and chooses
// between it and its octaves.
std::optional<double> detectFrequency(const QByteArray& pcm, int sampleRate);

// The one range rule for frequencies: finite and within 45..4000 Hz inclusive.
bool isDetectableFrequency(double value);

// One frame handed to the background worker (a copy).
struct DetectionRequest {
    QByteArray pcm;
    int sampleRate = 0;
};

// The worker entry.
std::optional<double> detectFrame(const DetectionRequest& request);

// How detectFrequency came to its answer; for tests and benchmarks.
struct DetectionTrace {
    enum class Path {
        direct,        // every lag it needed summed directly
        fft,           // the lags past the direct ones taken from the FFT
        fftThenDirect, // some FFT values came too near a decision: the lags up to the last
                       // such one summed directly after all
    };
    std::optional<double> frequency;
    std::optional<double> firstStage; // the plain algorithm's own answer
    int firstPeriod = 0;              // the lag it found, 0 when none
    double period = 0;                // the period chosen and refined, in samples
    Path path = Path::direct;
    int directLags = 0; // leading lags with the direct path's values (summed, or exactly zero)
};

enum class DetectionStages {
    firstOnly, // the plain algorithm alone, as the detector was before its second stage
    all,
};

// detectFrequency with the number of lags summed directly before the FFT takes over; a
// negative limit applies directLagLimit(sampleRate).
DetectionTrace traceDetection(const QByteArray& pcm, int sampleRate, int directLags = -1,
                              DetectionStages stages = DetectionStages::all);

// Lags summed directly before the FFT takes over at this rate (the measured rule).
int directLagLimit(int sampleRate);

// A measured frequency read against an A4 reference.
class DetectedPitch {
public:
    DetectedPitch(double frequency, double a4Frequency)
        : m_frequency(frequency)
        , m_a4Frequency(a4Frequency) {}

    double frequency() const { return m_frequency; }
    double a4Frequency() const { return m_a4Frequency; }

    // The nearest note; the boundary between two notes is their arithmetic mean in hertz.
    // Clamped to MIDI 0..127.
    Pitch nearest() const;
    // Positive when the measured frequency is sharp of the pitch.
    double centsFrom(Pitch pitch) const;
    double percentFrom(Pitch pitch) const;

    bool operator==(const DetectedPitch&) const = default;

private:
    double m_frequency;
    double m_a4Frequency;
};

} // namespace reedwise
