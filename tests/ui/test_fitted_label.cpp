// The Bendometer's fitted labels keep each text's layout between paints: what they draw must be
// what drawing the text afresh draws, pixel for pixel, wherever the shrink and the alignment
// put it, and after the text or the font changes.
#include "ui/bendometer/fitted_label.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

using namespace reedwise;

namespace {

// The label's text drawn afresh on every paint: shrunk as the label shrinks it, then
// QPainter::drawText in the unshrunk font on the scaled painter.
class DrawnText : public QWidget {
public:
    QFont font;
    QColor color;
    Qt::Alignment alignment;
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(text);
        const double textHeight = metrics.height();
        double scale = 1.0;
        if (textWidth > width() && textWidth > 0) {
            scale = std::min(scale, width() / textWidth);
        }
        if (textHeight > height() && textHeight > 0) {
            scale = std::min(scale, height() / textHeight);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(color);
        painter.setFont(font);
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, 0, width() / scale, height() / scale),
                         int(alignment) | Qt::TextSingleLine, text);
    }
};

QFont fontOf(const QString& family, int pixelSize, QFont::Weight weight) {
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The screen's painters set the direction left to right; a painter on an image leaves it to
// the text.
QImage rendered(QWidget& widget, Qt::LayoutDirection direction = Qt::LeftToRight) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    widget.render(&painter);
    return image;
}

QImage afresh(const QString& text, const QFont& font, Qt::Alignment alignment, QSize size,
              QColor color, Qt::LayoutDirection direction = Qt::LeftToRight) {
    DrawnText reference;
    reference.font = font;
    reference.color = color;
    reference.alignment = alignment;
    reference.text = text;
    reference.resize(size);
    return rendered(reference, direction);
}

int inkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return count;
}

const QColor ink(0x1F, 0x2A, 0x33);

} // namespace

class TestFittedLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { loadPosterFonts(); }

    void keptTextDrawsWhatTheTextDraws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QSize>("size");
        const QFont note = fontOf(QStringLiteral("Oswald"), 40, QFont::DemiBold);
        const QFont percent = fontOf(QString(), 22, QFont::Bold);
        const QFont status = fontOf(QString(), 16, QFont::DemiBold);
        const QFont small = fontOf(QString(), 12, QFont::Normal);
        const int centre = Qt::AlignCenter;
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("note, room to spare")
            << QStringLiteral("C4") << note << centre << QSize(150, 120);
        QTest::newRow("note with a flat, shrunk")
            << QStringLiteral("B\u266d4") << note << centre << QSize(37, 30);
        QTest::newRow("no reading")
            << QStringLiteral("\u2014") << note << centre << QSize(150, 120);
        QTest::newRow("percent") << QStringLiteral("+12%") << percent << left << QSize(60, 27);
        QTest::newRow("status, Russian")
            << QStringLiteral("Точно") << status << left << QSize(70, 27);
        QTest::newRow("detail, Russian, shrunk")
            << QStringLiteral("262,1 Гц · +7 ct") << small << left << QSize(61, 16);
        QTest::newRow("detail, English")
            << QStringLiteral("262.1 Hz · −13 ct") << small << left << QSize(240, 16);
        QTest::newRow("scale end, right")
            << QStringLiteral("+50 ct") << small << right << QSize(81, 15);
        QTest::newRow("scale end, right, shrunk")
            << QStringLiteral("+100 ct") << small << right << QSize(29, 9);
        QTest::newRow("scale middle") << QStringLiteral("0") << small << centre << QSize(81, 15);
        QTest::newRow("lower than the line")
            << QStringLiteral("A4") << note << centre << QSize(150, 31);
        // Shrink factors that put the glyphs between pixels.
        for (int i = 1; i <= 6; ++i) {
            QTest::addRow("fractional shrink %d", i)
                << QStringLiteral("F\u266f5") << note << (i % 2 ? centre : right)
                << QSize(31 + i * 7, 23 + i * 5);
        }
    }

    // Painted twice with another text in between, so the second paint draws the kept layout.
    void keptTextDrawsWhatTheTextDraws() {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(int, alignment);
        QFETCH(QSize, size);
        FittedLabel label(QStringLiteral("label"));
        label.setTextFont(font);
        label.setTextColor(ink);
        label.setTextAlignment(Qt::Alignment(alignment));
        label.resize(size);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto}) {
            label.setText(text);
            const QImage expected =
                afresh(text, font, Qt::Alignment(alignment), size, ink, direction);
            QVERIFY(inkPixels(expected) > 0);
            QCOMPARE(rendered(label, direction), expected);
            const QString other = QStringLiteral("G#3");
            label.setText(other);
            QCOMPARE(rendered(label, direction),
                     afresh(other, font, Qt::Alignment(alignment), size, ink, direction));
            label.setText(text);
            QCOMPARE(rendered(label, direction), expected);
            QCOMPARE(rendered(label, direction), expected);
        }
        QVERIFY(label.naturalWidth() == QFontMetricsF(font).horizontalAdvance(text));
    }

    // A new font, colour or alignment draws the text anew, not the layout kept for the old.
    void changesAfterAPaintDrawAfresh() {
        const QFont before = fontOf(QStringLiteral("Oswald"), 40, QFont::DemiBold);
        const QFont after = fontOf(QString(), 28, QFont::Normal);
        const QString text = QStringLiteral("D\u266d5");
        const QSize size(120, 60);
        FittedLabel label(QStringLiteral("label"));
        label.setTextFont(before);
        label.setTextColor(ink);
        label.setTextAlignment(Qt::AlignCenter);
        label.resize(size);
        const QString earlier = QStringLiteral("A4");
        label.setText(earlier);
        rendered(label);
        label.setText(text);
        rendered(label);

        label.setTextFont(after);
        QCOMPARE(rendered(label), afresh(text, after, Qt::AlignCenter, size, ink));
        QVERIFY(label.naturalWidth() == QFontMetricsF(after).horizontalAdvance(text));
        // A text laid out before in the old font comes back in the new one.
        label.setText(earlier);
        QCOMPARE(rendered(label), afresh(earlier, after, Qt::AlignCenter, size, ink));
        QVERIFY(label.naturalWidth() == QFontMetricsF(after).horizontalAdvance(earlier));
        label.setText(text);

        label.setTextColor(Qt::red);
        QCOMPARE(rendered(label), afresh(text, after, Qt::AlignCenter, size, Qt::red));

        label.setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(rendered(label),
                 afresh(text, after, Qt::AlignRight | Qt::AlignVCenter, size, Qt::red));

        // Narrower: the same text, shrunk further.
        label.resize(50, 60);
        QCOMPARE(rendered(label),
                 afresh(text, after, Qt::AlignRight | Qt::AlignVCenter, QSize(50, 60), Qt::red));
    }

    // Texts that drawText rewrites first (tabs, line breaks) still draw as it draws them.
    void rewrittenTextsDrawAsDrawn_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tab") << QStringLiteral("A4\t+3");
        QTest::newRow("line break") << QStringLiteral("A4\n+3");
        QTest::newRow("leading and trailing spaces") << QStringLiteral("  A4  ");
    }
    void rewrittenTextsDrawAsDrawn() {
        QFETCH(QString, text);
        const QFont font = fontOf(QString(), 16, QFont::DemiBold);
        FittedLabel label(QStringLiteral("label"));
        label.setTextFont(font);
        label.setTextColor(ink);
        label.setTextAlignment(Qt::AlignCenter);
        label.resize(90, 30);
        label.setText(text);
        const QImage expected = afresh(text, font, Qt::AlignCenter, QSize(90, 30), ink);
        QCOMPARE(rendered(label), expected);
        QCOMPARE(rendered(label), expected);
        QVERIFY(label.naturalWidth() == QFontMetricsF(font).horizontalAdvance(text));
    }
};

QTEST_MAIN(TestFittedLabel)
#include "test_fitted_label.moc"
