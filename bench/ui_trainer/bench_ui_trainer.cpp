// One reading of the bend trainer on the real screen at 1280×900 (fakes behind the
// controller): the session takes it, and the ladder and the trace, holding 8 s of readings,
// are painted with it. The time is the UI thread's per reading.
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "trainer/bend_session.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/trainer/bend_ladder_view.h"
#include "ui/trainer/pitch_trace_view.h"
#include "ui/trainer/trainer_panel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace reedwise;
using namespace reedwise::test;
using namespace std::chrono_literals;

namespace {

struct Trainer {
    QTemporaryDir dir;
    ScreenHarness harness;
    InterfaceLanguage language{[] { return QStringList{QStringLiteral("en")}; }};
    ReedwiseScreen screen{harness.services(), language, nullptr, parts()};
    TrainerPanel* panel = nullptr;
    BendSession* session = nullptr;
    int reading = 0;

    ReedwiseScreenState::Parts parts() {
        ReedwiseScreenState::Parts p = harness.parts();
        p.practiceLogPath = dir.filePath(QStringLiteral("practice.sqlite"));
        return p;
    }

    Trainer() {
        screen.resize(1280, 900);
        screen.show();
        while (screen.state().loading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        screen.state().switchSection();
        for (const HarpCell& cell : screen.state().diagram().cells()) {
            if (cell.id() == QStringLiteral("2-drawBend-2")) {
                screen.state().practise(cell);
            }
        }
        settle();
        panel = screen.findChild<TrainerPanel*>();
        session = screen.state().trainer();
        // A full trace: 8 s of a slow bend with a gap now and then.
        for (int i = 0; i < 100; ++i) {
            feed();
        }
        settle();
    }
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void feed() {
        ++reading;
        const double cents = 120 * std::sin(reading * 0.05);
        if (reading % 23 == 0) {
            session->addReading(std::nullopt);
        } else {
            session->addReading(DetectedPitch(440 * std::exp2(cents / 1200), 440));
        }
        harness.timers->advance(85ms);
    }
};

Trainer& trainer() {
    static Trainer t;
    return t;
}

void BM_TraceAndLadderPerReading(benchmark::State& state) {
    Trainer& t = trainer();
    for (auto _ : state) {
        t.feed();
        t.panel->ladder()->repaint();
        t.panel->traceView()->repaint();
    }
    state.counters["trace_w"] = t.panel->traceView()->width();
    state.counters["trace_h"] = t.panel->traceView()->height();
    state.counters["ladder_h"] = t.panel->ladder()->height();
}
BENCHMARK(BM_TraceAndLadderPerReading)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
