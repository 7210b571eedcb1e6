#pragma once

#include "ui/chart/chart_printing.h"

#include <QObject>

namespace reedwise {

// The printing module's root object: the print preview on a printer of the chart's layout.
class ChartPrintModule : public QObject, public ChartPrinting {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID REEDWISE_CHART_PRINTING_IID)
    Q_INTERFACES(reedwise::ChartPrinting)
public:
    void print(const QPageLayout& layout, const QString& docName, QWidget* parent,
               const PaintPages& paint, const PrintRunner& run) override;
};

} // namespace reedwise
