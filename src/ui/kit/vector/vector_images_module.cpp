/*
 * Wraps Qt's SVG classes behind the drawing interface: one method renders SVG bytes through a
 * painter, the other records a caller's painting as SVG. Neither keeps anything between calls, so
 * each draw parses its bytes again.
 */
#include "ui/kit/vector/vector_images_module.h"

#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>

namespace reedwise {

void VectorImagesModule::drawSvg(const QByteArray& svg, QPainter& painter, const QRectF& bounds) {
    QSvgRenderer(svg).render(&painter, bounds);
}

bool VectorImagesModule::writeSvg(QIODevice& out, const SvgDocument& document,
                                  const std::function<void(QPainter&)>& paint) {
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    if (!document.title.isEmpty()) {
        generator.setTitle(document.title);
    }
    if (!document.description.isEmpty()) {
        generator.setDescription(document.description);
    }
    if (document.resolution > 0) {
        generator.setResolution(document.resolution);
    }
    // The size and view box must be set before begin(), since the generator refuses changes while
    // painting is active.
    generator.setSize(document.size);
    generator.setViewBox(document.viewBox);
    QPainter painter;
    if (!painter.begin(&generator)) {
        return false;
    }
    paint(painter);
    // The document is written out when painting ends, so this result counts too.
    return painter.end();
}

} // namespace reedwise
