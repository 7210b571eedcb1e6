// A line laid out once draws exactly what QPainter::drawText draws afresh: at a baseline and in
// a box, at fractional places and scales, in the fonts the piano and the Bendometer use.
#include "ui/kit/laid_out_line.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>

using namespace reedwise;

namespace {

QFont fontOf(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Ink on a transparent image, the painter moved and scaled as the callers place their text.
QImage drawn(Qt::LayoutDirection direction, QPointF offset, qreal scale, const QFont& font,
             const std::function<void(QPainter&)>& draw) {
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0x1F, 0x2A, 0x33));
    painter.translate(offset);
    painter.scale(scale, scale);
    draw(painter);
    return image;
}

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestLaidOutLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { loadPosterFonts(); }

    void drawsWhatDrawTextDraws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("scale");
        const QFont key = fontOf(QString(), 11, QFont::DemiBold);
        const QFont note = fontOf(QStringLiteral("Oswald"), 40, QFont::DemiBold);
        const QFont small = fontOf(QString(), 12, QFont::Normal);
        QTest::newRow("key label") << QStringLiteral("C4") << key << QPointF(10, 30) << 1.0;
        QTest::newRow("sharp, shrunk")
            << QStringLiteral("C\u266f") << key << QPointF(3.5, 20.25) << 0.83;
        QTest::newRow("flat, shrunk")
            << QStringLiteral("E\u266d5") << key << QPointF(17.37, 41.9) << 0.71;
        QTest::newRow("note") << QStringLiteral("B\u266d4") << note << QPointF(2, 44) << 1.0;
        QTest::newRow("note, shrunk")
            << QStringLiteral("G4") << note << QPointF(0.3, 30.7) << 0.6180;
        QTest::newRow("Russian detail")
            << QStringLiteral("262,1 Гц · +7 ct") << small << QPointF(1.1, 20.55) << 0.9;
        QTest::newRow("wider and taller than the box")
            << QStringLiteral("262,1 Гц · +7 ct") << note << QPointF(0.5, 30) << 1.0;
        // Baselines and starts between pixels, as a key of fractional width puts them.
        for (int i = 1; i <= 6; ++i) {
            QTest::addRow("between pixels %d", i)
                << QStringLiteral("F\u266f3") << key << QPointF(5 + i * 0.37, 25 + i * 0.61)
                << 0.55 + i * 0.07;
        }
    }

    void drawsWhatDrawTextDraws() {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(QPointF, offset);
        QFETCH(qreal, scale);
        // Inside the image wherever the painter is moved; a tall font overflows it.
        const QRectF box((2.3 - offset.x()) / scale, (1.7 - offset.y()) / scale, 110 / scale,
                         50 / scale);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto}) {
            // The line is laid out in the font of the painter that draws it.
            std::optional<LaidOutLine> line;
            drawn(direction, offset, scale, font, [&](QPainter& painter) {
                line = LaidOutLine::of(text, painter.font());
                QVERIFY(line && line->suits(painter));
            });
            QVERIFY(line);
            QVERIFY(line->advance() == QFontMetricsF(font).horizontalAdvance(text));
            const qreal start = -line->advance() / 2;
            const QImage expected = drawn(direction, offset, scale, font, [&](QPainter& painter) {
                painter.drawText(QPointF(start, 0), text);
            });
            QVERIFY(hasInk(expected));
            QCOMPARE(drawn(direction, offset, scale, font,
                           [&](QPainter& painter) { line->draw(painter, QPointF(start, 0)); }),
                     expected);
            for (const Qt::Alignment alignment :
                 {Qt::AlignLeft | Qt::AlignVCenter, Qt::Alignment(Qt::AlignCenter),
                  Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignBottom,
                  Qt::AlignHCenter | Qt::AlignTop}) {
                const QImage inBox = drawn(direction, offset, scale, font, [&](QPainter& p) {
                    p.drawText(box, int(alignment) | Qt::TextSingleLine, text);
                });
                QVERIFY(hasInk(inBox));
                QCOMPARE(drawn(direction, offset, scale, font,
                               [&](QPainter& p) { line->draw(p, box, alignment); }),
                         inBox);
            }
        }
    }

    // Only a painter in the line's font, not right to left, draws it as laid out.
    void suitsOnlyItsFontAndDirection() {
        const QFont font = fontOf(QString(), 11, QFont::DemiBold);
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(font);
        const std::optional<LaidOutLine> line =
            LaidOutLine::of(QStringLiteral("C4"), painter.font());
        QVERIFY(line && line->suits(painter));
        painter.setFont(fontOf(QString(), 12, QFont::DemiBold));
        QVERIFY(!line->suits(painter));
        painter.setFont(font);
        painter.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!line->suits(painter));
    }

    // Texts drawText rewrites or places by their direction are not laid out here.
    void leavesRewrittenTextsToDrawText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("tab") << QStringLiteral("A4\t+3");
        QTest::newRow("line break") << QStringLiteral("A4\n+3");
        QTest::newRow("spaces at the ends") << QStringLiteral(" A4 ");
        QTest::newRow("right to left") << QStringLiteral("\u05d0\u05d1");
    }
    void leavesRewrittenTextsToDrawText() {
        QFETCH(QString, text);
        QVERIFY(!LaidOutLine::of(text, QFont()));
    }
};

QTEST_MAIN(TestLaidOutLine)
#include "test_laid_out_line.moc"
