// Onset-to-reading latency through the real microphone path: QtMicrophoneRecorder,
// MicrophonePitchInput and Bendometer on the loopback microphone of scripts/test-env.sh.
// Plays bursts of a harmonica note separated by silence into the null sink, finds each onset
// in the captured samples, dates it by the arrival of the chunk that holds it (less the audio
// that follows it in that chunk), and measures the time to the first change that shows a
// reading, which must come before the next burst starts: a burst without one is counted as
// a miss. The sound server's own capture buffering before the chunk reaches the program is
// not counted, so the figures are lower bounds of what a player waits.
#include "bendometer/bendometer.h"
#include "loopback_audio.h"
#include "platform/qt_microphone_recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr int bursts = 30;
constexpr double toneSeconds = 0.4;
constexpr double gapSeconds = 0.6;

struct Chunk {
    qint64 arrivedNs;
    qsizetype endSample; // samples captured up to and including this chunk
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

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

    QByteArray captured;
    std::vector<Chunk> chunks;
    std::vector<qint64> readingsNs; // times at which a reading appeared after none
    bool shown = false;
    QObject::connect(meter.input().recorder(), &MicrophoneRecorder::pcmReceived, &meter,
                     [&](const QByteArray& chunk) {
                         captured += chunk;
                         chunks.push_back({clock.nsecsElapsed(), captured.size() / 2});
                     });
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

    // Onsets: the first loud sample after at least 0.3 s of quiet.
    const int rate = 24000;
    const auto* s = reinterpret_cast<const qint16*>(captured.constData());
    const qsizetype count = captured.size() / 2;
    std::vector<double> onsetsNs;
    qsizetype quiet = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(s[i]) < 328) { // 0.01 of full scale
            ++quiet;
            continue;
        }
        if (quiet >= qsizetype(0.3 * rate)) {
            const auto chunk = std::lower_bound(
                chunks.begin(), chunks.end(), i + 1,
                [](const Chunk& c, qsizetype sample) { return c.endSample < sample; });
            onsetsNs.push_back(double(chunk->arrivedNs) -
                               double(chunk->endSample - 1 - i) * 1e9 / rate);
        }
        quiet = 0;
    }
    // Each burst's reading must come before the next burst starts; a burst without one is a
    // miss, never paired with a later burst's reading.
    std::vector<double> latencies;
    int misses = 0;
    std::size_t nextReading = 0;
    for (std::size_t k = 0; k < onsetsNs.size(); ++k) {
        const double end =
            k + 1 < onsetsNs.size() ? onsetsNs[k + 1] : std::numeric_limits<double>::infinity();
        while (nextReading < readingsNs.size() && double(readingsNs[nextReading]) < onsetsNs[k])
            ++nextReading;
        if (nextReading < readingsNs.size() && double(readingsNs[nextReading]) < end)
            latencies.push_back((double(readingsNs[nextReading]) - onsetsNs[k]) / 1e6);
        else
            ++misses;
    }
    std::vector<qsizetype> sizes;
    for (std::size_t i = 1; i < chunks.size(); ++i)
        sizes.push_back(chunks[i].endSample - chunks[i - 1].endSample);
    std::sort(sizes.begin(), sizes.end());
    std::printf("bursts played %d, onsets found %zu, with a reading %zu, misses %d, chunks %zu "
                "(median %lld samples)\n",
                bursts, onsetsNs.size(), latencies.size(), misses, chunks.size(),
                sizes.empty() ? 0LL : qlonglong(sizes[sizes.size() / 2]));
    if (latencies.empty())
        return 1;
    std::printf("onset-to-reading latency: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 0),
                percentile(latencies, 1));
    return 0;
}
