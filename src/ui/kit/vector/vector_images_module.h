#pragma once

#include "ui/kit/vector_images.h"

#include <QObject>

namespace reedwise {

// The vector module's root object: Qt's SVG renderer and generator.
class VectorImagesModule : public QObject, public VectorImages {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID REEDWISE_VECTOR_IMAGES_IID)
    Q_INTERFACES(reedwise::VectorImages)
public:
    void drawSvg(const QByteArray& svg, QPainter& painter, const QRectF& bounds) override;
    bool writeSvg(QIODevice& out, const SvgDocument& document,
                  const std::function<void(QPainter&)>& paint) override;
};

} // namespace reedwise
