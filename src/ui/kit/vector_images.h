#pragma once

#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QByteArray;
class QIODevice;
class QPainter;

namespace reedwise {

// Reading and writing SVG, the one use of the vector graphics library, lives in a module of its
// own (opened on first use: an icon at an unusual size, an SVG written), so that the program
// does not load that library at start.
class VectorImages {
public:
    struct SvgDocument {
        QSize size;
        QRectF viewBox;
        QString title;
        QString description;
        int resolution = 0; // dots per inch; 0 keeps the writer's own
    };

    // The module's file, in the folder of programModulePath.
    static constexpr char moduleFileName[] = "reedwise_vector.so";

    virtual ~VectorImages() = default;

    // Draws an SVG document into bounds.
    virtual void drawSvg(const QByteArray& svg, QPainter& painter, const QRectF& bounds) = 0;
    // Writes what paint draws as an SVG document to out; false when the painting failed.
    virtual bool writeSvg(QIODevice& out, const SvgDocument& document,
                          const std::function<void(QPainter&)>& paint) = 0;
};

// The program's own vector module.
QString vectorImagesModulePath();

// The module at path, opened on the first call; null when it is missing or damaged (the reason
// goes to the log).
VectorImages* vectorImages(const QString& path = vectorImagesModulePath());

} // namespace reedwise

// The version follows the interface: a module of another build is refused, not called.
#define REEDWISE_VECTOR_IMAGES_IID "io.github.reedwise.VectorImages/1"
Q_DECLARE_INTERFACE(reedwise::VectorImages, REEDWISE_VECTOR_IMAGES_IID)
