// Onset-to-needle latency through the real program: the host's window with its Qt services,
// the Bendometer open, bursts of a harmonica C5 played into the null sink of
// scripts/test-env.sh. Each onset is found in the audio the program captured and dated by the
// arrival of the chunk holding it (less the audio after it in that chunk), as the microphone
// benchmark does; the latency runs to the first paint of the accuracy scale whose needle shows
// the new live reading. The time from the meter's reading to that paint is the panel's share.
#include "bendometer/bendometer.h"
#include "capture_onsets.h"
#include "host/main_window.h"
#include "loopback_audio.h"
#include "ui/app/launch_splash.h"
#include "ui/bendometer/accuracy_scale.h"
#include "ui/screen/reedwise_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace reedwise;
using namespace reedwise::test;
using namespace reedwise::bench;

namespace {

// Times of the scale's paints that first show a live needle after none.
class NeedleWatch : public QObject {
public:
    NeedleWatch(AccuracyScale* scale, const QElapsedTimer& clock)
        : m_scale(scale)
        , m_clock(clock) {
        scale->installEventFilter(this);
    }
    std::vector<qint64> paintsNs;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const bool live = m_scale->cents().has_value();
            if (live && !m_live) {
                paintsNs.push_back(m_clock.nsecsElapsed());
            }
            m_live = live;
        }
        return false;
    }

private:
    AccuracyScale* m_scale;
    const QElapsedTimer& m_clock;
    bool m_live = false;
};

template <typename Probe> bool waitUntil(Probe probe, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!probe()) {
        if (waited.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (LoopbackAudio::sink().isEmpty()) {
        std::fprintf(stderr, "Run inside scripts/test-env.sh (start_test_services).\n");
        return 1;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("ReedwiseBench"));
    QElapsedTimer clock;
    clock.start();
    MainWindow window;
    window.show();
    ReedwiseScreen* screen = nullptr;
    if (!waitUntil(
            [&] {
                screen = window.findChild<ReedwiseScreen*>();
                auto* splash = window.findChild<LaunchSplash*>();
                return screen && !screen->state().loading() && splash && !splash->splashVisible();
            },
            15000)) {
        std::fprintf(stderr, "the main screen did not load\n");
        return 1;
    }
    ReedwiseScreenState& state = screen->state();
    state.switchSection();
    Bendometer* meter = state.meter();
    AccuracyScale* scale = nullptr;
    if (!waitUntil(
            [&] {
                scale = window.findChild<AccuracyScale*>();
                return scale && meter->listening();
            },
            10000)) {
        std::fprintf(stderr, "the microphone did not start: %s\n", qPrintable(meter->error()));
        return 1;
    }

    CaptureClock capture(clock);
    std::vector<qint64> readingsNs;
    bool shown = false;
    QObject::connect(meter->input().recorder(), &MicrophoneRecorder::pcmReceived, meter,
                     [&](const QByteArray& chunk) { capture.add(chunk); });
    QObject::connect(meter, &Bendometer::changed, meter, [&] {
        const bool now = meter->reading().has_value();
        if (now && !shown) {
            readingsNs.push_back(clock.nsecsElapsed());
        }
        shown = now;
    });
    NeedleWatch needle(scale, clock);

    QByteArray pcm = LoopbackAudio::silence(gapSeconds);
    const QByteArray note =
        LoopbackAudio::harmonica(72, 0, toneSeconds).mid(HarmonicaSamples::headerSize);
    for (int i = 0; i < bursts; ++i) {
        pcm += note.left(2 * qsizetype(toneSeconds * HarmonicaSamples::sampleRate)) +
               LoopbackAudio::silence(gapSeconds);
    }
    LoopbackAudio audio;
    audio.play(LoopbackAudio::withRate(pcm, HarmonicaSamples::sampleRate));
    audio.waitForEnd(120000);

    std::vector<double> toNeedle;
    std::vector<double> panelShare;
    for (const double onsetNs : capture.onsetsNs()) {
        const std::optional<double> reading = firstAfter(readingsNs, onsetNs);
        const std::optional<double> painted =
            reading ? firstAfter(needle.paintsNs, *reading) : std::nullopt;
        if (reading && painted && *painted - onsetNs < gapSeconds * 1e9) {
            toNeedle.push_back((*painted - onsetNs) / 1e6);
            panelShare.push_back((*painted - *reading) / 1e6);
        }
    }
    std::printf("bursts played %d, onsets measured %zu\n", bursts, toNeedle.size());
    if (toNeedle.empty()) {
        return 1;
    }
    std::printf("onset-to-needle latency: median %.1f ms, p95 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(toNeedle, 0.5), percentile(toNeedle, 0.95), percentile(toNeedle, 0),
                percentile(toNeedle, 1));
    std::printf("reading-to-needle (the panel's share): median %.2f ms, p95 %.2f ms\n",
                percentile(panelShare, 0.5), percentile(panelShare, 0.95));
    return 0;
}
