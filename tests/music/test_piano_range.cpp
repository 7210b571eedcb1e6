#include "music/piano_range.h"

#include <QTest>

using namespace reedwise;

namespace {
QList<Pitch> span(int lo, int hi) {
    QList<Pitch> pitches;
    for (int n = lo; n <= hi; ++n) {
        pitches.append(Pitch(n));
    }
    return pitches;
}
} // namespace

class TestPianoRange : public QObject {
    Q_OBJECT
private slots:
    void covering_data();
    void covering();
    void coversDiagram();
};

void TestPianoRange::covering_data() {
    QTest::addColumn<QList<Pitch>>("pitches");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("whites");
    QTest::newRow("black low end") << span(61, 70) << 60 << 96 << 22;
    QTest::newRow("wide, white ends") << span(60, 100) << 60 << 100 << 24;
    QTest::newRow("black high end") << QList<Pitch>{Pitch(97), Pitch(60)} << 60 << 98 << 23;
    QTest::newRow("one note") << QList<Pitch>{Pitch(69)} << 69 << 105 << 22;
}

void TestPianoRange::covering() {
    QFETCH(QList<Pitch>, pitches);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, whites);
    const PianoRange range = PianoRange::covering(pitches);
    QCOMPARE(range, PianoRange(low, high));
    const QList<int> keys = range.whites();
    QCOMPARE(keys.size(), whites);
    QCOMPARE(keys.first(), low);
    QCOMPARE(keys.last(), high);
    QVERIFY(std::is_sorted(keys.begin(), keys.end()));
}

void TestPianoRange::coversDiagram() {
    // Every note of every diagram lies on the keyboard, whose ends are white keys.
    for (const HarpTuning& tuning : harpTunings()) {
        for (int key = 0; key < 12; ++key) {
            const HarpDiagram d(key, HarpRegister::low, true, scaleDefinitions()[0].tones(key),
                                tuning);
            QList<Pitch> pitches;
            for (const HarpCell& cell : d.cells()) {
                pitches.append(cell.pitch);
            }
            const PianoRange range = PianoRange::covering(pitches);
            QVERIFY(PianoRange::isWhite(range.low()) && PianoRange::isWhite(range.high()));
            QVERIFY(range.high() - range.low() >= 36);
            for (const Pitch& p : pitches) {
                QVERIFY(p.midi() >= range.low() && p.midi() <= range.high());
            }
        }
    }
    QVERIFY(!PianoRange::isWhite(-11)); // floored: -11 is C#
    QVERIFY(PianoRange::isWhite(-12));
}

QTEST_APPLESS_MAIN(TestPianoRange)
#include "test_piano_range.moc"
