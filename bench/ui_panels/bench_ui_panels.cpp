// The piano keyboard, the settings sheet and the language switch on the real screen and root
// (fakes behind the controller): each case ends with the frame the user sees painted.
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "ui/app/app.h"
#include "ui/kit/bottom_sheet.h"
#include "ui/piano/piano_keyboard.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>

#include <QImage>
#include <memory>

#include <benchmark/benchmark.h>

using namespace reedwise;
using namespace reedwise::test;

namespace {

struct App {
    ScreenHarness harness;
    ReedwiseApp app{harness.services(), [] { return QStringList{QStringLiteral("ru-RU")}; },
                    harness.parts()};
    QImage frame;

    App() {
        app.resize(800, 900);
        app.show();
        while (app.screen()->state().loading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        settle();
        frame = QImage(app.size(), QImage::Format_ARGB32_Premultiplied);
    }
    // Layout requests and other posted work run before the frame is painted.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void paint() {
        app.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
};

// Made on first use and let go in main, before the QApplication it needs.
std::unique_ptr<App>& applicationHolder() {
    static std::unique_ptr<App> held;
    return held;
}

App& application() {
    if (!applicationHolder()) {
        applicationHolder() = std::make_unique<App>();
    }
    return *applicationHolder();
}

PianoInput pianoInput(int highlighted) {
    static const QList<ScaleTone> tones = scaleDefinitions()[0].tones(0);
    PianoInput input;
    input.range = PianoRange(60, 98);
    input.highlightedMidi = highlighted;
    input.highlightColor = QColor(0xAA, 0x35, 0x26);
    input.nameOf = [](Pitch p) { return scalePitchName(p, tones); };
    return input;
}

void BM_PianoHighlightRepaint(benchmark::State& state) {
    QWidget window;
    PianoKeyboard keyboard(pianoInput(60), {}, &window);
    keyboard.resize(784, 80);
    window.resize(784, 80);
    window.show();
    QImage image(keyboard.size(), QImage::Format_ARGB32_Premultiplied);
    int midi = 60;
    for (auto _ : state) {
        midi = midi == 98 ? 60 : midi + 1;
        keyboard.setInput(pianoInput(midi));
        keyboard.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["keys"] = keyboard.keyCount();
}
BENCHMARK(BM_PianoHighlightRepaint)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// From the button's request to the first painted frame; with risen set, to the frame where the
// sheet comes to rest.
void BM_SettingsSheetFrame(benchmark::State& state) {
    App& a = application();
    ReedwiseScreen* screen = a.app.screen();
    const bool risen = state.range(0) != 0;
    for (auto _ : state) {
        screen->showSettings();
        if (risen) {
            screen->settingsSheet()->setRise(1.0);
            screen->settingsSheet()->setDim(1.0);
        }
        App::settle();
        a.paint();
        state.PauseTiming();
        delete screen->settingsSheet();
        App::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsSheetFrame)
    ->ArgName("risen")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_LanguageSwitchRepaint(benchmark::State& state) {
    App& a = application();
    ReedwiseScreenState& controller = a.app.screen()->state();
    const bool withSheet = state.range(0) != 0;
    if (withSheet) {
        a.app.screen()->showSettings();
        a.app.screen()->settingsSheet()->setRise(1.0);
    }
    bool english = true;
    for (auto _ : state) {
        controller.changeLanguage(english ? AppLanguage::en : AppLanguage::ru);
        english = !english;
        App::settle();
        a.paint();
    }
    if (withSheet) {
        delete a.app.screen()->settingsSheet();
        App::settle();
    }
}
BENCHMARK(BM_LanguageSwitchRepaint)
    ->ArgName("sheetOpen")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// One meter reading with the Bendometer open, as the UI thread spends it: the reading, the
// controller's notification, the panels' updates and every layout they ask for, and with
// painted set the repaint of what they dirtied (without it that repaint runs untimed). The
// readings walk the blow notes of the ten holes, so that each one lights another cell.
void BM_MeterReading(benchmark::State& state) {
    App& a = application();
    ReedwiseScreenState& controller = a.app.screen()->state();
    const bool painted = state.range(0) != 0;
    if (!controller.bendometerOpen()) {
        controller.switchSection();
    }
    Bendometer* meter = controller.meter();
    while (!meter->listening()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    App::settle();
    QList<double> frequencies;
    for (const HarpCell& cell : controller.diagram().cells()) {
        if (cell.row.technique == Technique::blow) {
            frequencies.append(cell.pitch.frequency());
        }
    }
    qsizetype next = 0;
    for (auto _ : state) {
        // A few cents off the note, so that the needle and the bend colour move too.
        const double detune = 1.0 + 0.004 * double(next % 3);
        meter->input().results()->add(frequencies[next % frequencies.size()] * detune);
        ++next;
        if (painted) {
            App::settle();
        } else {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            state.PauseTiming();
            App::settle();
            state.ResumeTiming();
        }
    }
    state.counters["holes"] = double(frequencies.size());
    controller.switchSection();
    App::settle();
}
BENCHMARK(BM_MeterReading)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadPosterFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    applicationHolder().reset();
    return 0;
}
