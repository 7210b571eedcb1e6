#include "music/theory.h"
#include "music/valves.h"

#include <QTest>

using namespace reedwise;

namespace {

const QList<ScaleTone> cMajor = scaleDefinitions()[0].tones(0);

const HarpTuning& richter() {
    return harpTunings()[0];
}

// Richter with the given valve flags, hole 1 first ('b' blow valve, 'd' draw valve, 'x'
// both, '.' none).
HarpTuning valvedRichter(const char* pattern) {
    ReedValves valves;
    for (const char* c = pattern; *c; ++c) {
        valves.blows.append(*c == 'b' || *c == 'x');
        valves.draws.append(*c == 'd' || *c == 'x');
    }
    return HarpTuning(QStringLiteral("valved"), QStringLiteral("Valved"), richter().blowReeds(),
                      richter().drawReeds(), std::nullopt, valves, {});
}

// A row as note names ("–" for no note), a trailing "*" on a valved bend.
QString rowText(const HarpDiagram& diagram, const QString& id) {
    int index = -1;
    for (int r = 0; r < diagram.rows().size(); ++r) {
        if (diagram.rows()[r].id() == id) {
            index = r;
        }
    }
    QStringList out;
    for (const auto& cell : diagram.grid()[index]) {
        out.append(!cell ? QStringLiteral("–")
                         : cell->pitch.nameWithOctave(scalePitchName(cell->pitch, cMajor)) +
                               (cell->valved ? QStringLiteral("*") : QString()));
    }
    return out.join(' ');
}

} // namespace

class TestValves : public QObject {
    Q_OBJECT
private slots:
    void holeRules_data();
    void holeRules();
    void halfValvedRichter_data();
    void halfValvedRichter();
    void fullyValvedRichter_data();
    void fullyValvedRichter();
    void valvesAllOffAreNoValves();
};

void TestValves::holeRules_data() {
    QTest::addColumn<int>("diff");
    QTest::addColumn<bool>("blowValve");
    QTest::addColumn<bool>("drawValve");
    QTest::addColumn<HoleBends>("bends");
    // {blowBends, drawBends, blowValved, drawValved, overblow, overdraw}
    QTest::newRow("hole 3 unvalved")
        << 4 << false << false << HoleBends{0, 3, false, false, true, false};
    QTest::newRow("hole 3 half-valved")
        << 4 << false << true << HoleBends{1, 3, true, false, false, false};
    QTest::newRow("hole 3 fully valved")
        << 4 << true << true << HoleBends{1, 1, true, true, false, false};
    QTest::newRow("hole 3 lower reed valved")
        << 4 << true << false << HoleBends{0, 1, false, true, false, false};
    QTest::newRow("hole 10 unvalved")
        << -3 << false << false << HoleBends{2, 0, false, false, false, true};
    QTest::newRow("hole 10 half-valved")
        << -3 << true << false << HoleBends{2, 1, false, true, false, false};
    QTest::newRow("diff 1, half-valved")
        << 1 << false << true << HoleBends{1, 0, true, false, false, false};
    QTest::newRow("diff 1, fully valved: the higher reed bends alone")
        << 1 << true << true << HoleBends{1, 1, true, true, false, false};
    QTest::newRow("equal reeds, fully valved")
        << 0 << true << true << HoleBends{1, 1, true, true, false, false};
    QTest::newRow("equal reeds unvalved") << 0 << false << false << HoleBends{};
    QTest::newRow("diff 7 keeps three dual bends")
        << 7 << false << true << HoleBends{1, 3, true, false, false, false};
}

void TestValves::holeRules() {
    QFETCH(int, diff);
    QFETCH(bool, blowValve);
    QFETCH(bool, drawValve);
    QFETCH(HoleBends, bends);
    QCOMPARE(holeBends(diff, blowValve, drawValve), bends);
}

// Half-valved Richter: valves over the higher reed, draw reeds in 1–6, blow reeds in 7–10.
void TestValves::halfValvedRichter_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("notes");
    QTest::newRow("overblow-0") << "overblow-0"
                                << "– – – – – – – – – –";
    QTest::newRow("blowBend-3") << "blowBend-3"
                                << "– – – – – – – – – –";
    QTest::newRow("blowBend-2") << "blowBend-2"
                                << "– – – – – – – – – Bb6";
    QTest::newRow("blowBend-1") << "blowBend-1"
                                << "B3* Eb4* Gb4* B4* Eb5* Gb5* – Eb6 Gb6 B6";
    QTest::newRow("blow-0") << "blow-0"
                            << "C4 E4 G4 C5 E5 G5 C6 E6 G6 C7";
    QTest::newRow("draw-0") << "draw-0"
                            << "D4 G4 B4 D5 F5 A5 B5 D6 F6 A6";
    QTest::newRow("drawBend-1") << "drawBend-1"
                                << "Db4 Gb4 Bb4 Db5 – Ab5 Bb5* Db6* E6* Ab6*";
    QTest::newRow("drawBend-2") << "drawBend-2"
                                << "– F4 A4 – – – – – – –";
    QTest::newRow("drawBend-3") << "drawBend-3"
                                << "– – Ab4 – – – – – – –";
    QTest::newRow("overdraw-0") << "overdraw-0"
                                << "– – – – – – – – – –";
}

void TestValves::halfValvedRichter() {
    QFETCH(QString, row);
    QFETCH(QString, notes);
    const HarpDiagram d(0, HarpRegister::standard, false, cMajor, valvedRichter("ddddddbbbb"));
    QCOMPARE(d.rows().size(), 10);
    QCOMPARE(rowText(d, row), notes);
}

// Fully valved in holes 3 and 9, unvalved elsewhere: the other holes stay as they are.
void TestValves::fullyValvedRichter_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("notes");
    QTest::newRow("overblow-0") << "overblow-0"
                                << "Eb4 Ab4 – Eb5 Gb5 Bb5 – – – –";
    QTest::newRow("blowBend-2") << "blowBend-2"
                                << "– – – – – – – – – Bb6";
    QTest::newRow("blowBend-1") << "blowBend-1"
                                << "– – Gb4* – – – – Eb6 Gb6* B6";
    QTest::newRow("drawBend-1") << "drawBend-1"
                                << "Db4 Gb4 Bb4* Db5 – Ab5 – – E6* –";
    QTest::newRow("drawBend-2") << "drawBend-2"
                                << "– F4 – – – – – – – –";
    QTest::newRow("drawBend-3") << "drawBend-3"
                                << "– – – – – – – – – –";
    QTest::newRow("overdraw-0") << "overdraw-0"
                                << "– – – – – – Db6 F6 – Db7";
}

void TestValves::fullyValvedRichter() {
    QFETCH(QString, row);
    QFETCH(QString, notes);
    const HarpDiagram d(0, HarpRegister::standard, false, cMajor, valvedRichter("..x.....x."));
    QCOMPARE(rowText(d, row), notes);
}

void TestValves::valvesAllOffAreNoValves() {
    const HarpTuning off = valvedRichter("..........");
    QVERIFY(!off.valves());
    const HarpDiagram plain(0, HarpRegister::standard, true, cMajor, richter());
    const HarpDiagram fromOff(0, HarpRegister::standard, true, cMajor, off);
    QCOMPARE(fromOff.grid(), plain.grid());
}

QTEST_APPLESS_MAIN(TestValves)
#include "test_valves.moc"
