/*
 * Compares the frame that initialWindowFrame returns for given screen bounds and a saved size with
 * one worked out by hand. A saved pair of positive, finite numbers sets the size, cut to the
 * bounds; anything else gives the default size. Either way the frame is centred in the bounds.
 * frame_data supplies the rows and frame runs once for each of them.
 */
#include "host/window_size.h"

#include <QTest>

#include <limits>

using namespace reedwise;

Q_DECLARE_METATYPE(QRectF)

class TestWindowSize : public QObject {
    Q_OBJECT
private slots:
    void frame_data();
    void frame();
};

void TestWindowSize::frame_data() {
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<QRectF>("expected");

    const QRectF laptop(0, 0, 1440, 875);
    // Centred: (1440 - 540) / 2 = 450 and (875 - 720) / 2 = 77.5.
    const QRectF laptopDefault(450, 77.5, 540, 720);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("1440x875") << laptop << QVariant() << laptopDefault;
    // Too low for 720, so the height becomes 600 and the width follows at 3:4, which is 450.
    QTest::newRow("1024x600") << QRectF(0, 0, 1024, 600) << QVariant() << QRectF(287, 0, 450, 600);
    QTest::newRow("upright 900x2000")
        << QRectF(0, 0, 900, 2000) << QVariant() << QRectF(180, 640, 540, 720);
    // The origin of the bounds is added after centring: 100 + 450 and 25 + 77.5.
    QTest::newRow("offset bounds")
        << QRectF(100, 25, 1440, 875) << QVariant() << QRectF(550, 102.5, 540, 720);
    // Each side is cut by itself: 900 becomes 875 while the width stays 1000, so a saved size does
    // not keep its proportions.
    QTest::newRow("saved, clamped to bounds")
        << laptop << QVariant(QVariantList{1000.0, 900.0}) << QRectF(220, 0, 1000, 875);
    QTest::newRow("saved as text pair (INI store)")
        << laptop << QVariant(QStringList{"600", "700.5"}) << QRectF(420, 87.25, 600, 700.5);
    QTest::newRow("saved small") << laptop << QVariant(QVariantList{0.5, 1.0})
                                 << QRectF(719.75, 437, 0.5, 1);

    // One bad element rejects the whole pair; the good one is not kept. The bool is refused
    // although QVariant could convert it to 1.
    const QList<std::pair<const char*, QVariant>> bad = {
        {"one element", QVariantList{600.0}},
        {"three elements", QVariantList{600.0, 700.0, 800.0}},
        {"empty list", QVariantList{}},
        {"zero", QVariantList{0.0, 700.0}},
        {"negative", QVariantList{600.0, -700.0}},
        {"infinity", QVariantList{inf, 700.0}},
        {"nan", QVariantList{600.0, nan}},
        {"text element", QVariantList{QStringLiteral("wide"), 700.0}},
        {"text", QVariant(QStringLiteral("600,700"))},
        {"number", QVariant(600.0)},
        {"nested list", QVariantList{QVariantList{600.0}, 700.0}},
        {"bool element", QVariantList{true, 700.0}},
    };
    for (const auto& [name, value] : bad) {
        QTest::newRow(name) << laptop << value << laptopDefault;
    }
}

void TestWindowSize::frame() {
    QFETCH(QRectF, bounds);
    QFETCH(QVariant, saved);
    QFETCH(QRectF, expected);
    QCOMPARE(initialWindowFrame(bounds, saved), expected);
}

QTEST_APPLESS_MAIN(TestWindowSize)
#include "test_window_size.moc"
