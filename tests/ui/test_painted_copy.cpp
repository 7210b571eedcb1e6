// Pieces painted once and copied: what a copy shows, the first time and from the kept copy,
// is exactly what copying the whole painting shows, tall pieces (kept by one of their alike
// rows) and short ones, at whole device pixel ratios, under rectangular and other clips.
#include "ui/kit/painted_copy.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTest>

using namespace reedwise;

namespace {

using Paint = std::function<void(QPainter&)>;

// A background that every blend shows: stripes of colours, some half transparent.
QImage background(QSize size, int ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The half transparent stripes blend with what is there: start from known pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int x = 0; x < size.width(); x += 3) {
        painter.fillRect(QRect(x, 0, 3, size.height()),
                         QColor::fromHsv((x * 37) % 360, 200, 220, x % 2 ? 255 : 128));
    }
    return image;
}

Paint surface(QSizeF size, QColor fill) {
    return [=](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(QPointF(0, 0), size), 3, 3);
    };
}

// A tall key on a fraction of a pixel: square at the top, rounded at the bottom, outlined.
Paint key(QRectF r, QColor fill) {
    return [=](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - 4);
        path.arcTo(QRectF(r.right() - 8, r.bottom() - 8, 8, 8), 0, -90);
        path.lineTo(r.left() + 4, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 8, 8, 8), 270, -90);
        path.closeSubpath();
        p.fillPath(path, fill);
        p.strokePath(path, QPen(QColor(0xFF8A9293), 0.7));
    };
}

} // namespace

class TestPaintedCopy : public QObject {
    Q_OBJECT
private slots:
    void copyShowsThePainting_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<bool>("keyShape");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QRegion>("clip");
        const QRegion none;
        const QRegion rect(QRect(4, 10, 30, 60));
        const QRegion twoRects = QRegion(QRect(0, 0, 20, 20)) + QRegion(QRect(10, 30, 40, 50));
        QTest::newRow("tall surface")
            << QSize(50, 36) << QRectF(0, 0, 50, 36) << false << 1 << none;
        QTest::newRow("tall surface, twice the pixels")
            << QSize(50, 36) << QRectF(0, 0, 50, 36) << false << 2 << none;
        QTest::newRow("short surface") << QSize(20, 6) << QRectF(0, 0, 20, 6) << false << 1 << none;
        QTest::newRow("key off the pixel grid")
            << QSize(26, 82) << QRectF(1.30435, 1, 22.7826, 80) << true << 1 << none;
        QTest::newRow("key, twice the pixels")
            << QSize(26, 82) << QRectF(1.30435, 1, 22.7826, 80) << true << 2 << none;
        QTest::newRow("key under a rectangular clip")
            << QSize(26, 82) << QRectF(1.6087, 1, 22.7826, 80) << true << 1 << rect;
        QTest::newRow("key under a clip of two rectangles")
            << QSize(26, 82) << QRectF(1.6087, 1, 22.7826, 80) << true << 1 << twoRects;
        QTest::newRow("black key under a clip of two rectangles, twice the pixels")
            << QSize(18, 52) << QRectF(1.59636, 1, 15.2, 49.6) << true << 2 << twoRects;
    }
    void copyShowsThePainting() {
        QFETCH(QSize, size);
        QFETCH(QRectF, shape);
        QFETCH(bool, keyShape);
        QFETCH(int, ratio);
        QFETCH(QRegion, clip);
        const QColor fill(0xFF80C8F6);
        const Paint paint = keyShape ? key(shape, fill) : surface(shape.size(), fill);
        const QPoint at(7, 5);
        const QSize area(60, 100);

        QImage whole(size * ratio, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        QPainter wholePainter(&whole);
        paint(wholePainter);
        wholePainter.end();
        QImage expected = background(area, ratio);
        QPainter expecting(&expected);
        if (!clip.isEmpty()) {
            expecting.setClipRegion(clip);
        }
        expecting.drawImage(at, whole);
        expecting.end();

        PaintedCopy copies(2);
        const PaintedCopy::Key copyKey{size, shape, fill, 0};
        for (const char* pass : {"painted", "kept"}) {
            QImage shown = background(area, ratio);
            QPainter painter(&shown);
            if (!clip.isEmpty()) {
                painter.setClipRegion(clip);
            }
            copies.draw(painter, at, copyKey, paint);
            painter.end();
            QVERIFY2(shown == expected, pass);
        }
        QCOMPARE(copies.count(), 1);
    }
};

QTEST_MAIN(TestPaintedCopy)
#include "test_painted_copy.moc"
