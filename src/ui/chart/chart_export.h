#pragma once

#include "ui/chart/chart_input.h"
#include "ui/kit/vector_images.h"

#include <QList>
#include <QLocale>
#include <QPageLayout>
#include <QString>

#include <optional>

class QPagedPaintDevice;

namespace reedwise {

enum class ChartFormat { pdf, svg, png };

// The format named by a file's extension, in any letter case; none for any other.
std::optional<ChartFormat> chartFormatOf(const QString& path);

// Landscape on the locale's paper (Letter where the locale measures in US units, else A4)
// with 10 mm margins.
QPageLayout defaultChartPageLayout(const QLocale& locale);

// One chart of a set; suffix names its own file when a set goes to several SVG or PNG files
// (FILE-suffix.svg), and is unused for a single chart or a PDF.
struct ChartPage {
    ChartInput input;
    QString suffix;
};

// The file a page of a set goes to.
QString chartPagePath(const QString& path, const ChartPage& page, qsizetype pageCount,
                      ChartFormat format);

// Paints one chart per page of the device (a printer or a PDF writer), each fitted to the
// page's printable area.
void paintChartPages(QPagedPaintDevice& device, const QList<ChartPage>& pages);

// Writes the set: a PDF with one page per chart, or one SVG or PNG (300 dpi) file per chart.
// Nothing is left behind on failure: every file is written in full beside its place and moved
// there only when all of them have been written. messages gives the language of the error.
// SVG is written by the vector module at vectorModule.
bool writeCharts(const QList<ChartPage>& pages, const QString& path, ChartFormat format,
                 const QLocale& messages, QString* error,
                 const QString& vectorModule = vectorImagesModulePath());

} // namespace reedwise
