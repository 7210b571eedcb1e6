// Onset-to-reading latency through the real microphone path: QtMicrophoneRecorder,
// MicrophonePitchInput and Bendometer on the loopback microphone of scripts/test-env.sh.
// Plays bursts of a harmonica note separated by silence into the null sink, finds each onset
// in the captured samples, dates it by the arrival of the chunk that holds it (less the audio
// that follows it in that chunk), and measures the time to the first change that shows a
// reading. The sound server's own buffering before the chunk reaches the program is not
// counted.
#include "bendometer/bendometer.h"
#include "capture_onsets.h"
#include "loopback_audio.h"
#include "platform/qt_microphone_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace reedwise;
using namespace reedwise::test;
using namespace reedwise::bench;

namespace {

constexpr int bursts = 30;
constexpr double toneSeconds = 0.4;
constexpr double gapSeconds = 0.6;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (LoopbackAudio::sink().isEmpty()) {
        std::fprintf(stderr, "Run inside scripts/test-env.sh (start_test_services).\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    Bendometer meter(std::make_unique<MicrophonePitchInput>(
        [] { return std::make_unique<QtMicrophoneRecorder>(); }));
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

    std::vector<double> latencies;
    for (const double onsetNs : capture.onsetsNs()) {
        if (const std::optional<double> reading = firstAfter(readingsNs, onsetNs))
            latencies.push_back((*reading - onsetNs) / 1e6);
    }
    std::printf("bursts played %d, onsets found %zu, chunks %zu (median %lld samples)\n", bursts,
                latencies.size(), capture.chunkCount(), qlonglong(capture.medianChunk()));
    if (latencies.empty())
        return 1;
    std::printf("onset-to-reading latency: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 0),
                percentile(latencies, 1));
    return 0;
}
