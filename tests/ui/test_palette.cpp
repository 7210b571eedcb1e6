#include "presentation/palette.h"

#include <QTest>

#include <limits>

using namespace reedwise;

class TestPalette : public QObject {
    Q_OBJECT
private slots:
    void accuracyColour_data() {
        QTest::addColumn<bool>("hasReading");
        QTest::addColumn<double>("cents");
        QTest::addColumn<uint>("expected");
        QTest::newRow("no reading") << false << 0.0 << uint(0xFF161C19);
        QTest::newRow("in tune") << true << 0.0 << uint(0xFF237A42);
        QTest::newRow("+5 is in tune") << true << 5.0 << uint(0xFF237A42);
        QTest::newRow("-5 is in tune") << true << -5.0 << uint(0xFF237A42);
        QTest::newRow("+5.01 sharp") << true << 5.01 << uint(0xFFAA3526);
        QTest::newRow("-5.01 flat") << true << -5.01 << uint(0xFF235BA0);
        QTest::newRow("far sharp") << true << 49.9 << uint(0xFFAA3526);
        QTest::newRow("not a number")
            << true << std::numeric_limits<double>::quiet_NaN() << uint(0xFF161C19);
    }
    void accuracyColour() {
        QFETCH(bool, hasReading);
        QFETCH(double, cents);
        QFETCH(uint, expected);
        const std::optional<double> value = hasReading ? std::optional(cents) : std::nullopt;
        QCOMPARE(pitchAccuracyColor(value).rgba(), QRgb(expected));
    }
};

QTEST_GUILESS_MAIN(TestPalette)
#include "test_palette.moc"
