// A selection change on the screen controller, for the largest tuning (most holes, then most
// cells, slider and overbends on): change() recomputes the music, the selection band, the
// scale panel and the harp diagram rebuild from it, then the whole column is painted.
#include "settings/fake_preference_store.h"

#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/selection/selection_controls.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include "common/largest_tuning.h"

using namespace reedwise;
using reedwise::bench::largestTuning;

namespace {

struct Scene {
    std::shared_ptr<FakeStoreState> store = std::make_shared<FakeStoreState>();
    InterfaceLanguage language{[] { return QStringList{QStringLiteral("ru")}; }};
    ReedwiseScreenState state;
    QWidget window;
    QImage image;
    SelectionControls* controls = nullptr;
    AppSettings settings[2];
    int next = 1;

    static PlatformServices services(std::shared_ptr<FakeStoreState> store) {
        PlatformServices s;
        s.createPreferenceStore = [store]() -> std::unique_ptr<PreferenceStore> {
            return std::make_unique<FakePreferenceStore>(store);
        };
        return s;
    }

    Scene()
        : state(services(store), language, [](AppLanguage) {}) {
        state.initState();
        QElapsedTimer clock;
        clock.start();
        while (state.loading() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
        }
        const AppSettings base = AppSettings().copyWith(
            {.tuningIndex = largestTuning(), .overbends = true, .slider = true});
        settings[0] = base.copyWith({.keys = KeySelection(0, 2)});
        settings[1] = base.copyWith({.keys = KeySelection(7, 3), .scaleIndex = 16});
        state.change(settings[0]);
        auto* column = new QVBoxLayout(&window);
        controls = new SelectionControls(state);
        column->addWidget(controls);
        column->addWidget(new DiagramPanel(state));
        window.resize(800, 900);
        window.show();
        QCoreApplication::processEvents();
        image = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    }

    void change() {
        state.change(settings[next]);
        next = 1 - next;
    }
    void paint() {
        // The layouts the rebuild invalidated settle before the paint, inside the measure.
        window.layout()->activate();
        image.fill(Qt::white);
        window.render(&image);
    }
};

// Made on first use, released before the application object goes.
std::unique_ptr<Scene> theScene;

Scene& scene() {
    if (!theScene) {
        theScene = std::make_unique<Scene>();
    }
    return *theScene;
}

void BM_SelectionChangeRebuildAndPaint(benchmark::State& bench) {
    Scene& s = scene();
    for (auto _ : bench) {
        s.change();
        s.paint();
        benchmark::DoNotOptimize(s.image.constBits());
        bench.PauseTiming();
        // The queued saves and layout requests, outside the measured time.
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
    bench.SetLabel(harpTunings()[largestTuning()].id().toStdString());
}
BENCHMARK(BM_SelectionChangeRebuildAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_SelectionChangeRebuildOnly(benchmark::State& bench) {
    Scene& s = scene();
    for (auto _ : bench) {
        s.change();
        bench.PauseTiming();
        QCoreApplication::processEvents();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_SelectionChangeRebuildOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The selection band (fields, chip, scale panel) alone.
void BM_PaintSelectionBand(benchmark::State& bench) {
    Scene& s = scene();
    QImage band(s.controls->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        band.fill(Qt::white);
        s.controls->render(&band);
        benchmark::DoNotOptimize(band.constBits());
    }
}
BENCHMARK(BM_PaintSelectionBand)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadPosterFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theScene.reset();
    return 0;
}
