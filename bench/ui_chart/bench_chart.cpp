// Position charts to PDF in memory: one chart, and the twelve positions of an A harp in the
// blues scale (the README's example), each a full write of the document through QPdfWriter.
#include "ui/chart/chart_export.h"
#include "ui/theme/poster_theme.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace reedwise;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

int bluesIndex() {
    for (int i = 0; i < scaleDefinitions().size(); ++i) {
        if (scaleDefinitions()[i].id == QLatin1String("blues")) {
            return i;
        }
    }
    return 0;
}

QList<ChartPage> pages(int count) {
    QList<ChartPage> result;
    for (int position = 1; position <= count; ++position) {
        const AppSettings settings = AppSettings().copyWith(
            {.keys = KeySelection(9, position), .scaleIndex = bluesIndex(), .slider = true});
        result.append({chartInputFor(settings, russian, false), QString::number(position)});
    }
    return result;
}

void writePdf(benchmark::State& state) {
    const QList<ChartPage> charts = pages(int(state.range(0)));
    qint64 bytes = 0;
    std::chrono::nanoseconds spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageLayout(defaultChartPageLayout(russian));
            paintChartPages(writer, charts);
        }
        bytes = buffer.size();
        benchmark::DoNotOptimize(bytes);
        spent += std::chrono::steady_clock::now() - start;
    }
    state.counters["ms_per_page"] = std::chrono::duration<double, std::milli>(spent).count() /
                                    double(state.iterations() * state.range(0));
    state.counters["pdf_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(writePdf)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    loadPosterFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
