#include "ui/kit/note_border.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace reedwise;

namespace {

const QColor dash(0xFF, 0xC6, 0x40);
const QColor ring(Qt::white);

// scale 1 paints from the pixmap cache; other scales draw the shapes themselves.
QImage painted(const DashedNoteBorder& border, QSize size, qreal scale = 1) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    border.paint(painter, QSizeF(size) / scale);
    painter.end();
    return image;
}

// Length of the ring's middle line: the rounded rectangle shrunk by 0.75, corner 2.25.
double middleLength(QSizeF size) {
    const double w = size.width() - 1.5, h = size.height() - 1.5;
    const double r = std::min(2.25, std::min(w, h) / 2);
    return 2 * (w - 2 * r) + 2 * (h - 2 * r) + 2 * std::numbers::pi * r;
}

} // namespace

class TestNoteBorder : public QObject {
    Q_OBJECT
private slots:
    void dashCount_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("diagram cell") << QSizeF(74.6, 36);
        QTest::newRow("small cell") << QSizeF(17, 21);
        QTest::newRow("just above 3") << QSizeF(3.01, 40);
    }
    void dashCount() {
        QFETCH(QSizeF, size);
        const int n = int(std::lround(middleLength(size) / 6));
        QCOMPARE(DashedNoteBorder::dashCount(size), n);
        // One subpath per dash, together covering 60 % of the middle line (the arcs are measured
        // as Bézier curves, hence the tolerance).
        const QPainterPath path = DashedNoteBorder::dashPath(size);
        int starts = 0;
        for (int i = 0; i < path.elementCount(); ++i) {
            starts += path.elementAt(i).isMoveTo() ? 1 : 0;
        }
        QCOMPARE(starts, n);
        QVERIFY2(std::abs(path.length() - 0.6 * middleLength(size)) < 0.1,
                 qPrintable(QString::number(path.length() - 0.6 * middleLength(size))));
    }

    void nothingPaintedWhenShorterSideIsAtMostThree_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("3 wide") << QSize(3, 40);
        QTest::newRow("3 high") << QSize(40, 3);
        QTest::newRow("empty") << QSize(0, 0);
    }
    void nothingPaintedWhenShorterSideIsAtMostThree() {
        QFETCH(QSize, size);
        QCOMPARE(DashedNoteBorder::dashCount(QSizeF(size)), 0);
        if (size.isEmpty()) {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            DashedNoteBorder(dash, ring).paint(painter, QSizeF(size));
            painter.end();
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            return;
        }
        const QImage image = painted(DashedNoteBorder(dash, ring), size);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
            }
        }
    }

    void ringShowsDashesAndRingColourInside_data() {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("cached") << 1.0;
        QTest::newRow("cached again") << 1.0;
        QTest::newRow("scaled") << 1.0001;
    }
    void ringShowsDashesAndRingColourInside() {
        QFETCH(qreal, scale);
        const QSize size(80, 36);
        const QImage image = painted(DashedNoteBorder(dash, ring), size, scale);
        // Along the top edge, away from the corners: both colours, nothing else at full cover.
        int dashPixels = 0, ringPixels = 0;
        for (int x = 4; x < size.width() - 4; ++x) {
            const QColor c = image.pixelColor(x, 0);
            dashPixels += c == dash ? 1 : 0;
            ringPixels += c == ring ? 1 : 0;
        }
        QVERIFY2(dashPixels > 20 && ringPixels > 12,
                 qPrintable(QStringLiteral("%1 dash, %2 ring").arg(dashPixels).arg(ringPixels)));
        QVERIFY(dashPixels > ringPixels); // 60 % dashes
        // The inside stays clear.
        QCOMPARE(image.pixelColor(40, 18).alpha(), 0);
        QCOMPARE(image.pixelColor(40, 3).alpha(), 0);
    }

    void shouldRepaintWhenEitherColourDiffers() {
        const DashedNoteBorder base(dash, ring);
        QVERIFY(!DashedNoteBorder(dash, ring).shouldRepaint(base));
        QVERIFY(DashedNoteBorder(Qt::green, ring).shouldRepaint(base));
        QVERIFY(DashedNoteBorder(dash, Qt::red).shouldRepaint(base));
    }
};

QTEST_MAIN(TestNoteBorder)
#include "test_note_border.moc"
