#include "ui/kit/note_border.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reedwise {

namespace {

constexpr qreal cornerRadius = 3.0;
constexpr qreal ringWidth = 1.5;
constexpr qreal dashPeriod = 6.0;
constexpr qreal dashShare = 0.6;

// The middle line of the ring: the outer rounded rectangle shrunk by half the ring width,
// walked clockwise from the end of the top-left corner, as four edges and four quarter arcs.
struct MiddleLine {
    QRectF rect;
    qreal radius = 0;

    explicit MiddleLine(QSizeF size)
        : rect(ringWidth / 2, ringWidth / 2, size.width() - ringWidth, size.height() - ringWidth)
        , radius(std::clamp(cornerRadius - ringWidth / 2, 0.0,
                            std::min(rect.width(), rect.height()) / 2)) {}

    qreal horizontal() const { return rect.width() - 2 * radius; }
    qreal vertical() const { return rect.height() - 2 * radius; }
    qreal arc() const { return std::numbers::pi * radius / 2; }
    qreal length() const { return 2 * horizontal() + 2 * vertical() + 4 * arc(); }

    // Appends the stretch [from, to] of the line to path, starting a new subpath.
    void appendStretch(QPainterPath& path, qreal from, qreal to) const {
        const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        const qreal rad = radius;
        // Each piece: length, and a function giving the point at a distance into it.
        struct Piece {
            qreal length;
            int kind; // 0 straight, 1 arc
            QPointF start, end;
            QPointF centre;
            qreal startAngle; // degrees, counter-clockwise from 3 o'clock
        };
        const Piece pieces[8] = {
            {horizontal(), 0, {l + rad, t}, {r - rad, t}, {}, 0},
            {arc(), 1, {}, {}, {r - rad, t + rad}, 90},
            {vertical(), 0, {r, t + rad}, {r, b - rad}, {}, 0},
            {arc(), 1, {}, {}, {r - rad, b - rad}, 0},
            {horizontal(), 0, {r - rad, b}, {l + rad, b}, {}, 0},
            {arc(), 1, {}, {}, {l + rad, b - rad}, 270},
            {vertical(), 0, {l, b - rad}, {l, t + rad}, {}, 0},
            {arc(), 1, {}, {}, {l + rad, t + rad}, 180},
        };
        auto pointAt = [&](const Piece& p, qreal d) {
            if (p.kind == 0) {
                const qreal f = p.length > 0 ? d / p.length : 0;
                return p.start + (p.end - p.start) * f;
            }
            const qreal angle =
                (p.startAngle - (p.length > 0 ? d / p.length : 0) * 90) * std::numbers::pi / 180;
            return QPointF(p.centre.x() + rad * std::cos(angle),
                           p.centre.y() - rad * std::sin(angle));
        };
        qreal offset = 0;
        bool started = false;
        for (const Piece& p : pieces) {
            const qreal pieceEnd = offset + p.length;
            const qreal a = std::max(from, offset);
            const qreal e = std::min(to, pieceEnd);
            if (e > a) {
                const QPointF startPoint = pointAt(p, a - offset);
                if (!started) {
                    path.moveTo(startPoint);
                    started = true;
                }
                if (p.kind == 0) {
                    path.lineTo(pointAt(p, e - offset));
                } else if (p.length > 0) {
                    const qreal startDeg = p.startAngle - (a - offset) / p.length * 90;
                    const qreal sweep = -(e - a) / p.length * 90;
                    path.arcTo(QRectF(p.centre.x() - rad, p.centre.y() - rad, 2 * rad, 2 * rad),
                               startDeg, sweep);
                }
            }
            offset = pieceEnd;
            if (offset >= to) {
                break;
            }
        }
    }
};

// The dashes as a filled outline. A diagram has a few cell sizes and repaints its bend cells
// often, so the stroked outline is kept per size.
QPainterPath dashOutlineUncached(QSizeF size) {
    QPainterPathStroker stroker;
    stroker.setWidth(ringWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(DashedNoteBorder::dashPath(size));
}

QPainterPath dashOutline(QSizeF size) {
    static QHash<QPair<qreal, qreal>, QPainterPath> cache;
    const QPair<qreal, qreal> key(size.width(), size.height());
    const auto it = cache.constFind(key);
    if (it != cache.cend()) {
        return *it;
    }
    if (cache.size() > 64) {
        cache.clear();
    }
    return *cache.insert(key, dashOutlineUncached(size));
}

bool paintsNothing(QSizeF size) {
    return !(std::min(size.width(), size.height()) > 3.0);
}

} // namespace

DashedNoteBorder::DashedNoteBorder(QColor dashColor, QColor ringColor)
    : m_dashColor(dashColor)
    , m_ringColor(ringColor) {}

int DashedNoteBorder::dashCount(QSizeF size) {
    if (paintsNothing(size)) {
        return 0;
    }
    return int(std::lround(MiddleLine(size).length() / dashPeriod));
}

QPainterPath DashedNoteBorder::dashPath(QSizeF size) {
    QPainterPath path;
    const int n = dashCount(size);
    if (n <= 0) {
        return path;
    }
    const MiddleLine line(size);
    const qreal period = line.length() / n;
    for (int i = 0; i < n; ++i) {
        line.appendStretch(path, i * period, i * period + dashShare * period);
    }
    return path;
}

void DashedNoteBorder::paint(QPainter& canvas, QSizeF size) const {
    if (paintsNothing(size)) {
        return;
    }
    // A diagram repaints the same few borders over and over: at whole-pixel sizes and without
    // scaling they come from a pixmap drawn once.
    // Print, PDF and SVG get the shapes themselves: they stay sharp at any zoom.
    const QSize pixels = size.toSize();
    const QPaintEngine* engine = canvas.paintEngine();
    const bool raster = engine && engine->type() == QPaintEngine::Raster;
    if (!raster || QSizeF(pixels) != size ||
        canvas.worldTransform().type() > QTransform::TxTranslate) {
        paintShapes(canvas, size);
        return;
    }
    const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("reedwise-note-border-%1x%2@%3-%4-%5")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr)
                            .arg(m_dashColor.rgba(), 8, 16)
                            .arg(m_ringColor.rgba(), 8, 16);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap((QSizeF(pixels) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintShapes(painter, size);
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    canvas.drawPixmap(QPointF(0, 0), pixmap);
}

void DashedNoteBorder::paintShapes(QPainter& canvas, QSizeF size) const {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    const QRectF outer(QPointF(0, 0), size);
    ring.addRoundedRect(outer, cornerRadius, cornerRadius);
    const qreal innerRadius = std::max(0.0, cornerRadius - ringWidth);
    ring.addRoundedRect(outer.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth), innerRadius,
                        innerRadius);
    canvas.fillPath(ring, m_ringColor);

    canvas.fillPath(dashOutline(size), m_dashColor);
    canvas.restore();
}

bool DashedNoteBorder::shouldRepaint(const DashedNoteBorder& previous) const {
    return m_dashColor != previous.m_dashColor || m_ringColor != previous.m_ringColor;
}

} // namespace reedwise
