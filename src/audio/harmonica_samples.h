#pragma once

#include "async/shared_task.h"
#include "music/theory.h"

#include <QByteArray>
#include <QCoroTask>

#include <array>
#include <functional>
#include <map>

namespace reedwise {

// One shipped recording: its MIDI number and the fundamental measured in it.
struct HarmonicaRecording {
    int midi;
    double measuredFrequency;
};

// Where a note's samples come from and how many it has.
struct ToneLayout {
    double step = 1;     // read-position advance per output sample (e)
    int start = 0;       // first output sample index used (i)
    int sampleCount = 0; // samples in the note (n)
    int crossFade = 0;   // length of the loop's cross-fade (L), sustain only
    int period = 0;      // one period in output samples, rounded up (P), sustain only
    int periods = 0;     // whole periods in the loop, sustain only
};

// Makes the WAV file of one harmonica note by re-pitching the nearest recording:
// a short note played once, or a seamless loop of whole periods.
class HarmonicaSamples {
public:
    // Yields the bytes of the recording with the given MIDI number; fails by throwing.
    using Loader = std::function<QCoro::Task<QByteArray>(int midi)>;

    static constexpr int sampleRate = 32000;
    static constexpr int headerSize = 44;
    static constexpr int maxShortSamples = 20800;
    // In ascending order of MIDI number: the order settles ties.
    static constexpr std::array<HarmonicaRecording, 13> recordingTable{{
        {48, 130.735},
        {52, 164.463},
        {55, 196.405},
        {60, 261.994},
        {64, 329.197},
        {67, 392.137},
        {72, 523.547},
        {76, 659.483},
        {79, 783.588},
        {84, 1045.277},
        {88, 1322.514},
        {91, 1573.365},
        {96, 2099.032},
    }};

    // Reads the recordings from the resource bundle.
    HarmonicaSamples();
    explicit HarmonicaSamples(Loader loader);

    // The complete WAV file of the note (MIDI 0..127, else RangeError).
    // Fails when its recording cannot be loaded.
    QCoro::Task<QByteArray> wave(Pitch pitch, bool sustain);

    // The recording that serves a MIDI number: the nearest, the lower one on a tie.
    static const HarmonicaRecording& recordingFor(int midi);
    // The resource path of a recording, ":/assets/harmonica/NN.wav".
    static QString resourcePath(int midi);
    // Loads a recording from the resource bundle; throws OperationError.
    static QCoro::Task<QByteArray> loadResource(int midi);
    // The layout of a note made from the given recording bytes (header included).
    static ToneLayout layout(Pitch pitch, bool sustain, const QByteArray& recording);
    // The 44-byte header of a mono 16-bit 32000 Hz WAV holding sampleCount samples.
    static QByteArray waveHeader(int sampleCount);

private:
    Loader m_loader;
    // Pending or finished loads by MIDI number; a failed load stays failed.
    std::map<int, SharedTask<QByteArray>> m_recordings;
};

} // namespace reedwise
