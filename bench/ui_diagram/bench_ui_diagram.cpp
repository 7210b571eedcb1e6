// The harp diagram panel after a selection change: the rebuild from the new input and the paint
// of the whole panel, for the largest diagram (13 holes, slider on, every row and cell shown).
#include "ui/diagram/diagram_panel.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "common/largest_tuning.h"

using namespace reedwise;
using reedwise::bench::largestTuning;

namespace {

DiagramInput largestInput(int harpKey) {
    DiagramInput in;
    in.tones = scaleDefinitions()[0].tones(harpKey);
    in.keys = KeySelection(harpKey, 1);
    in.bends = true;
    in.overbends = true;
    in.slider = true;
    in.diagram.emplace(harpKey, HarpRegister::standard, true, in.tones,
                       harpTunings()[largestTuning()]);
    in.usableHeight = 900;
    in.soundingMidi = 67;
    return in;
}

struct Scene {
    QWidget window;
    DiagramPanel* panel;
    QImage image;
    DiagramInput inputs[2] = {largestInput(0), largestInput(7)};
    int next = 1;

    Scene() {
        panel = new DiagramPanel(inputs[0], {}, &window);
        window.resize(800, 900);
        panel->resize(800, panel->height());
        window.show();
        image = QImage(panel->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void change() {
        panel->setInput(inputs[next]);
        next = 1 - next;
    }

    void paint() {
        image.fill(Qt::white);
        panel->render(&image);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_RebuildAndPaint(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.change();
        s.paint();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["cells"] = double(s.panel->shownCells().size());
    state.SetLabel(harpTunings()[largestTuning()].id().toStdString());
}
BENCHMARK(BM_RebuildAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_RebuildOnly(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.change();
    }
}
BENCHMARK(BM_RebuildOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_PaintOnly(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.paint();
        benchmark::DoNotOptimize(s.image.constBits());
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadPosterFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
