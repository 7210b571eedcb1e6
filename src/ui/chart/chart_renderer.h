#pragma once

#include "presentation/piano_input.h"
#include "ui/chart/chart_input.h"
#include "ui/diagram/diagram_layout.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace reedwise {

// Draws a position chart with the screen's own painting code onto any paint device: a
// printer, a PDF or SVG file, an image. Sizes are the screen's logical pixels; paint() scales
// the whole chart to fit the target.
class ChartRenderer {
public:
    explicit ChartRenderer(ChartInput input);

    const ChartInput& input() const { return m_input; }
    // The chart's size in logical pixels (1/96 inch) at scale 1.
    QSizeF naturalSize() const { return m_size; }
    // Paints the chart centred in target, scaled uniformly to fit it.
    void paint(QPainter& painter, const QRectF& target) const;

    // Where the diagram's cells stand at scale 1, relative to the chart's top-left corner.
    QRectF cellRect(const QString& cellId) const;

private:
    void paintHeader(QPainter& painter) const;
    void paintDiagram(QPainter& painter) const;
    void paintScaleStrip(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;
    void paintPiano(QPainter& painter) const;
    void paintTab(QPainter& painter) const;

    ChartInput m_input;
    DiagramLayout m_layout;
    QStringList m_stripLabels;
    QSizeF m_stripLabelSize;
    QSizeF m_size;
    QRectF m_headerRect;
    QPointF m_diagramOrigin;
    QRectF m_stripRect;
    QRectF m_legendRect;
    QRectF m_tabRect;
    QList<PianoKeyLook> m_pianoKeys;
    QRectF m_pianoRect;
};

} // namespace reedwise
