// Onset-to-reading latency through the real microphone path: EngineMicrophoneRecorder,
// MicrophonePitchInput and Bendometer on the loopback microphone of scripts/test-env.sh.
// Plays bursts of a harmonica note separated by silence into the null sink, finds each onset
// in the captured samples, dates it by the arrival of the chunk that holds it (less the audio
// that follows it in that chunk), and measures the time to the first change that shows a
// reading, which must come before the next burst starts: a burst without one is counted as
// a miss. The sound server's own capture buffering before the chunk reaches the program is
// not counted, so the figures are lower bounds of what a player waits.
#include "bendometer/bendometer.h"
#include "capture_onsets.h"
#include "loopback_audio.h"
#include "platform/audio_engine.h"
#include "platform/engine_microphone_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace reedwise;
using namespace reedwise::test;
using namespace reedwise::bench;

namespace {} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (LoopbackAudio::sink().isEmpty()) {
        std::fprintf(stderr, "Run inside scripts/test-env.sh (start_test_services).\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    Bendometer meter(
        std::make_unique<MicrophonePitchInput>([engine = std::make_shared<AudioEngine>()] {
            return std::make_unique<EngineMicrophoneRecorder>(engine);
        }));
    waitTask(meter.start());
    if (!meter.listening()) {
        std::fprintf(stderr, "The microphone did not start: %s\n", qPrintable(meter.error()));
        return 1;
    }

    CaptureClock capture(clock);
    std::vector<qint64> readingsNs; // times at which a reading appeared after none
    bool shown = false;
    QObject::connect(meter.input().recorder(), &MicrophoneRecorder::pcmReceived, &meter,
                     [&](const QByteArray& chunk) { capture.add(chunk); });
    QObject::connect(&meter, &Bendometer::changed, &meter, [&] {
        const bool now = meter.reading().has_value();
        if (now && !shown)
            readingsNs.push_back(clock.nsecsElapsed());
        shown = now;
    });

    QByteArray pcm = LoopbackAudio::silence(gapSeconds);
    const QByteArray note =
        LoopbackAudio::harmonica(72, 0, toneSeconds).mid(HarmonicaSamples::headerSize);
    for (int i = 0; i < bursts; ++i)
        pcm += note.left(2 * qsizetype(toneSeconds * HarmonicaSamples::sampleRate)) +
               LoopbackAudio::silence(gapSeconds);
    LoopbackAudio audio;
    audio.play(LoopbackAudio::withRate(pcm, HarmonicaSamples::sampleRate));
    audio.waitForEnd(120000);
    waitTask(meter.stop());

    // Each burst's reading must come before the next burst starts; a burst without one is a
    // miss, never paired with a later burst's reading.
    const std::vector<double> onsetsNs = capture.onsetsNs();
    std::vector<double> latencies;
    int misses = 0;
    for (std::size_t k = 0; k < onsetsNs.size(); ++k) {
        const double end =
            k + 1 < onsetsNs.size() ? onsetsNs[k + 1] : std::numeric_limits<double>::infinity();
        const std::optional<double> reading = firstAfter(readingsNs, onsetsNs[k]);
        if (reading && *reading < end)
            latencies.push_back((*reading - onsetsNs[k]) / 1e6);
        else
            ++misses;
    }
    std::printf("bursts played %d, onsets found %zu, with a reading %zu, misses %d, chunks %zu "
                "(median %lld samples)\n",
                bursts, onsetsNs.size(), latencies.size(), misses, capture.chunkCount(),
                qlonglong(capture.medianChunk()));
    if (latencies.empty())
        return 1;
    std::printf("onset-to-reading latency: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 0),
                percentile(latencies, 1));
    return 0;
}
