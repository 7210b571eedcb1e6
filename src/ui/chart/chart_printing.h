#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace reedwise {

// Printing, the one user of the print support library, lives in a module of its own (opened
// on first print), so that the program does not load that library at start.
class ChartPrinting {
public:
    // Shows the print preview for printer; paint fills it with the chart's pages.
    using PrintRunner = std::function<void(QPrinter& printer, QWidget* parent,
                                           const std::function<void(QPrinter*)>& paint)>;
    using PaintPages = std::function<void(QPagedPaintDevice& device)>;

    // The module's file, in the folder of programModulePath.
    static constexpr char moduleFileName[] = "reedwise_print.so";

    virtual ~ChartPrinting() = default;

    // A high-resolution printer on layout, its document named docName, shown through run (the
    // print preview dialog when run is empty).
    virtual void print(const QPageLayout& layout, const QString& docName, QWidget* parent,
                       const PaintPages& paint, const PrintRunner& run) = 0;
};

} // namespace reedwise

// The version follows the interface: a module of another build is refused, not called.
#define REEDWISE_CHART_PRINTING_IID "io.github.reedwise.ChartPrinting/1"
Q_DECLARE_INTERFACE(reedwise::ChartPrinting, REEDWISE_CHART_PRINTING_IID)
