// The harp diagram panel after a selection change, for the largest diagram (13 holes, every
// row and cell shown, the slider switch on, though that tuning has no slider reeds and its
// slider rows are its reeds one semitone up): the rebuild from the new input and the first
// paint of the whole panel; and the change as the user sees it, with the cells' 200 ms fill
// animations run through the event loop of a shown window until they end (CPU time of the UI
// thread, frames and the time of the last one).
#include "ui/diagram/diagram_panel.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "common/largest_tuning.h"

#include <ctime>
#include <memory>

using namespace reedwise;
using reedwise::bench::largestTuning;

namespace {

DiagramInput largestInput(int harpKey, int position = 1) {
    const KeySelection keys(harpKey, position);
    DiagramInput in;
    in.tones = scaleDefinitions()[0].tones(keys.melodyKey());
    in.keys = keys;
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
    // Another harp key: new notes, the same colours. Another position: the colours change,
    // which the cells animate.
    DiagramInput inputs[2] = {largestInput(0), largestInput(7)};
    DiagramInput recoloured[2] = {largestInput(0, 1), largestInput(0, 2)};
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

    void recolour() {
        panel->setInput(recoloured[next]);
        next = 1 - next;
    }

    void paint() {
        image.fill(Qt::white);
        panel->render(&image);
    }
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Frames the shown window paints: its update requests.
class FrameCounter : public QObject {
public:
    explicit FrameCounter(QWidget* window)
        : m_window(window) {
        window->installEventFilter(this);
    }
    int frames = 0;
    qint64 lastFrameNs = 0;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::UpdateRequest) {
            ++frames;
            lastFrameNs = clock.nsecsElapsed();
        }
        return false;
    }

private:
    QWidget* m_window;
};

void rebuildAndPaint(benchmark::State& state, Scene& s) {
    for (auto _ : state) {
        s.change();
        s.paint();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["cells"] = double(s.panel->shownCells().size());
    state.SetLabel(harpTunings()[largestTuning()].id().toStdString());
}

void rebuildOnly(benchmark::State& state, Scene& s) {
    for (auto _ : state) {
        s.change();
    }
}

void paintOnly(benchmark::State& state, Scene& s) {
    for (auto _ : state) {
        s.paint();
        benchmark::DoNotOptimize(s.image.constBits());
    }
}

// A change of position, whose new colours animate. The time is the UI thread's CPU time from
// the change until the animations have run out
// (the event loop runs 100 ms past their 200 ms); frames and the last frame's time after the
// change are counters.
void changeWithAnimations(benchmark::State& state, Scene& s) {
    FrameCounter counter(&s.window);
    QCoreApplication::processEvents();
    double frames = 0;
    double lastFrameMs = 0;
    for (auto _ : state) {
        counter.frames = 0;
        counter.lastFrameNs = 0;
        counter.clock.start();
        const double cpu = threadCpuSeconds();
        s.recolour();
        QEventLoop loop;
        QTimer::singleShot(NoteCell::fillAnimationMs + 100, &loop, &QEventLoop::quit);
        loop.exec();
        // The idle wait after the last frame costs no CPU; only the work counts.
        state.SetIterationTime(threadCpuSeconds() - cpu);
        frames += counter.frames;
        lastFrameMs += double(counter.lastFrameNs) / 1e6;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["lastFrameMs"] =
        benchmark::Counter(lastFrameMs, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadPosterFonts();
    benchmark::Initialize(&argc, argv);
    {
        // Made after the application and gone before it: widgets must not outlive it.
        const auto scene = std::make_unique<Scene>();
        Scene& s = *scene;
        benchmark::RegisterBenchmark("BM_RebuildAndPaint", rebuildAndPaint, std::ref(s))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_RebuildOnly", rebuildOnly, std::ref(s))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_PaintOnly", paintOnly, std::ref(s))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_ChangeWithAnimations", changeWithAnimations, std::ref(s))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(6)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::ClearRegisteredBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
