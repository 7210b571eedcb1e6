/*
 * Checks the note grid that HarpDiagram builds from a key, a register, a slider flag, a scale and
 * a tuning. Worked examples come first, as rows of note names or MIDI numbers, then the rules
 * behind them are checked over all tunings, keys and registers. The tests read grid()[row][hole]
 * with holes counted from 0, where an empty cell means that the hole gives no note for that
 * technique. Rows are found by their id, because a slider adds two rows and moves the others.
 */
#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "music/errors.h"
#include "music/theory.h"

#include <QTest>

using namespace reedwise;

namespace {

// The program's texts are English source texts; the Russian ones come from the translation.
const QLocale russian(QLocale::Russian, QLocale::Russia);

// Key 0 is C. It is also the scale rowText takes its spelling from, whatever scale the diagram
// itself was built with.
const QList<ScaleTone> cMajor = scaleDefinitions()[0].tones(0);

// build uses the result directly as an index, so the id has to be one from the table.
int tuningIndex(const char* id) {
    for (int i = 0; i < harpTunings().size(); ++i) {
        if (harpTunings()[i].id() == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

HarpDiagram build(const char* tuning, int key = 0, HarpRegister reg = HarpRegister::standard,
                  bool slider = false, const QList<ScaleTone>& tones = cMajor) {
    // The diagram is returned by value, so each test has its own and shares only the table of
    // tunings.
    return HarpDiagram(key, reg, slider, tones, harpTunings()[tuningIndex(tuning)]);
}

// One row as note names with octaves ("–" where the hole gives no note), named in C major.
QString rowText(const HarpDiagram& diagram, int row) {
    QStringList out;
    for (const auto& cell : diagram.grid()[row]) {
        // A pitch alone does not say whether it is Db or C#; the scale decides, which is why the
        // expected rows are written with flats.
        out.append(cell ? cell->pitch.nameWithOctave(scalePitchName(cell->pitch, cMajor))
                        : QStringLiteral("–"));
    }
    return out.join(' ');
}

QStringList rowIds(const HarpDiagram& diagram) {
    QStringList ids;
    // In the order of grid(), so a position in this list is also the row index of the grid.
    for (const HarpRow& row : diagram.rows()) {
        ids.append(row.id());
    }
    return ids;
}

int rowIndex(const HarpDiagram& diagram, const char* id) {
    return int(rowIds(diagram).indexOf(QLatin1String(id)));
}

} // namespace

class TestDiagram : public QObject {
    Q_OBJECT
private slots:
    void richterWorkedExample_data();
    void richterWorkedExample();
    void sliderRows_data();
    void sliderRows();
    void tuningTable();
    void bendsByReedDistance();
    void keyShift_data();
    void keyShift();
    void scaleTones();
    void labelsAndIds();
    void allCombinations();
    void tuningErrors();
};

void TestDiagram::richterWorkedExample_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("notes");
    // An overblow sounds one semitone above the draw reed, where that is the higher one: hole 1
    // draws D4 and gives Eb4. Holes 7 to 10 have the higher blow reed and stay empty.
    QTest::newRow("overblow-0") << "overblow-0"
                                << "Eb4 Ab4 C5 Eb5 Gb5 Bb5 – – – –";
    // Empty throughout, because no blow reed here is more than three semitones above its draw
    // reed. The row exists all the same.
    QTest::newRow("blowBend-3") << "blowBend-3"
                                << "– – – – – – – – – –";
    QTest::newRow("blowBend-2") << "blowBend-2"
                                << "– – – – – – – – – Bb6";
    // Hole 10 has blow C7 three semitones above draw A6, which leaves two notes in between: B6 in
    // this row and Bb6 in the one above.
    QTest::newRow("blowBend-1") << "blowBend-1"
                                << "– – – – – – – Eb6 Gb6 B6";
    QTest::newRow("blow-0") << "blow-0"
                            << "C4 E4 G4 C5 E5 G5 C6 E6 G6 C7";
    QTest::newRow("draw-0") << "draw-0"
                            << "D4 G4 B4 D5 F5 A5 B5 D6 F6 A6";
    // A bend stops short of the lower reed. Hole 3 draws B4 over G4 and so bends to Bb4, A4 and
    // Ab4, spread over three rows; hole 5 has F5 only a semitone over E5 and cannot bend.
    QTest::newRow("drawBend-1") << "drawBend-1"
                                << "Db4 Gb4 Bb4 Db5 – Ab5 – – – –";
    QTest::newRow("drawBend-2") << "drawBend-2"
                                << "– F4 A4 – – – – – – –";
    QTest::newRow("drawBend-3") << "drawBend-3"
                                << "– – Ab4 – – – – – – –";
    // The mirror of the overblow: one semitone above the blow reed where that is the higher one,
    // so hole 7 with C6 gives Db6.
    QTest::newRow("overdraw-0") << "overdraw-0"
                                << "– – – – – – Db6 F6 Ab6 Db7";
}

void TestDiagram::richterWorkedExample() {
    QFETCH(QString, row);
    QFETCH(QString, notes);
    const HarpDiagram diagram = build("richter");
    // The full list of rows is fixed and does not depend on which of them hold notes.
    QCOMPARE(rowIds(diagram),
             QStringList({"overblow-0", "blowBend-3", "blowBend-2", "blowBend-1", "blow-0",
                          "draw-0", "drawBend-1", "drawBend-2", "drawBend-3", "overdraw-0"}));
    QCOMPARE(rowText(diagram, int(rowIds(diagram).indexOf(row))), notes);
}

void TestDiagram::sliderRows_data() {
    QTest::addColumn<QString>("tuning");
    QTest::addColumn<QString>("blows");
    QTest::addColumn<QString>("draws");
    // Without slider notes of its own, a tuning gets each reed raised by a semitone: C4 becomes
    // Db4 and D4 becomes Eb4.
    QTest::newRow("richter: reed + 1") << "richter"
                                       << "Db4 F4 Ab4 Db5 F5 Ab5 Db6 F6 Ab6 Db7"
                                       << "Eb4 Ab4 C5 Eb5 Gb5 Bb5 C6 Eb6 Gb6 Bb6";
    // This tuning lists its slider notes itself, so they need not follow the rule of the row
    // above.
    QTest::newRow("pop: its own reeds") << "pop"
                                        << "Db4 F4 Bb4 Db5 F5 Ab5 Db6 F6 Ab6 B6"
                                        << "Eb4 Gb4 Ab4 Eb5 Gb5 Bb5 C6 Eb6 Gb6 Bb6";
}

void TestDiagram::sliderRows() {
    QFETCH(QString, tuning);
    QFETCH(QString, blows);
    QFETCH(QString, draws);
    // The temporary bytes live until the end of this statement, which is enough because build only
    // compares the id.
    const HarpDiagram diagram = build(tuning.toUtf8().constData(), 0, HarpRegister::standard, true);
    // The slider rows lie directly outside the plain ones, blow above and draw below. This check
    // is also what makes the fixed indices 4 and 7 below valid.
    QCOMPARE(rowIds(diagram),
             QStringList({"overblow-0", "blowBend-3", "blowBend-2", "blowBend-1", "sliderBlow-0",
                          "blow-0", "draw-0", "sliderDraw-0", "drawBend-1", "drawBend-2",
                          "drawBend-3", "overdraw-0"}));
    QCOMPARE(rowText(diagram, 4), blows);
    QCOMPARE(rowText(diagram, 7), draws);
}

void TestDiagram::tuningTable() {
    const auto& tunings = harpTunings();
    QCOMPARE(tunings.size(), 16);
    QCOMPARE(&harpTunings(), &tunings); // built once
    int withSlider = 0;
    for (const HarpTuning& tuning : tunings) {
        // "solo" is matched whole, because the tuning at index 7 is a solo by name too but has
        // only 10 holes.
        const int expectedHoles = tuning.id() == "solo"              ? 12
                                  : tuning.id().contains("lucky-13") ? 13
                                                                     : 10;
        QCOMPARE(tuning.holes(), expectedHoles);
        QCOMPARE(tuning.drawReeds().size(), tuning.blowReeds().size());
        // Only one tuning brings slider notes of its own; the others rely on the raised reeds.
        withSlider += tuning.sliderReeds() ? 1 : 0;
    }
    QCOMPARE(withSlider, 1);
    QCOMPARE(tunings[15].id(), QStringLiteral("pop"));
    // The order of the table is checked as well, here and for index 15, since other tests take
    // tunings by position.
    QCOMPARE(tuningName(tunings[7], russian), QString::fromUtf8("Solo · 10 отверстий"));
}

void TestDiagram::bendsByReedDistance() {
    // Harmonic minor hole 10: blow C7 over draw Ab6 gives three blow bends and the overdraw.
    const HarpDiagram hm = build("harmonic-minor");
    // In MIDI numbers C7 is 96 and Ab6 is 92. The three notes between them are the bends, counted
    // down from the blow reed, and the overdraw is 96 + 1 = 97.
    QCOMPARE(hm.grid()[rowIndex(hm, "blowBend-1")][9]->pitch.midi(), 95);
    QCOMPARE(hm.grid()[rowIndex(hm, "blowBend-2")][9]->pitch.midi(), 94);
    QCOMPARE(hm.grid()[rowIndex(hm, "blowBend-3")][9]->pitch.midi(), 93);
    QCOMPARE(hm.grid()[rowIndex(hm, "overdraw-0")][9]->pitch.midi(), 97);
    // Holes 2 and 3, where the draw reed is far enough above the blow reed for all three draw
    // bends.
    for (int hole : {1, 2}) {
        for (const char* row : {"drawBend-1", "drawBend-2", "drawBend-3"}) {
            QVERIFY2(hm.grid()[rowIndex(hm, row)][hole].has_value(), row);
        }
    }

    // Diminished: diff 2 everywhere, so one draw bend and an overblow per hole.
    const HarpDiagram dim = build("diminished");
    // The first draw bend is the only note between the reeds. With the draw reed higher in each
    // hole, the blow side has neither bends nor an overdraw.
    for (int hole = 0; hole < 10; ++hole) {
        QVERIFY(dim.grid()[rowIndex(dim, "drawBend-1")][hole]);
        QVERIFY(!dim.grid()[rowIndex(dim, "drawBend-2")][hole]);
        QVERIFY(dim.grid()[rowIndex(dim, "overblow-0")][hole]);
        QVERIFY(!dim.grid()[rowIndex(dim, "blowBend-1")][hole]);
        QVERIFY(!dim.grid()[rowIndex(dim, "overdraw-0")][hole]);
    }

    // Pentaharp: holes 2, 5, 8 (diff 1) overblow without bends; others bend twice.
    const HarpDiagram penta = build("pentaharp");
    for (int hole = 0; hole < 10; ++hole) {
        // Indices 1, 4 and 7 are holes 2, 5 and 8. One semitone leaves no note between the reeds,
        // but the overblow does not need one.
        const bool narrow = hole == 1 || hole == 4 || hole == 7;
        QVERIFY(penta.grid()[rowIndex(penta, "overblow-0")][hole]);
        QCOMPARE(penta.grid()[rowIndex(penta, "drawBend-1")][hole].has_value(), !narrow);
        QCOMPARE(penta.grid()[rowIndex(penta, "drawBend-2")][hole].has_value(), !narrow);
        QVERIFY(!penta.grid()[rowIndex(penta, "drawBend-3")][hole]);
    }

    // A hole with equal reeds has neither bends nor an overblow or overdraw.
    const HarpTuning equal(QStringLiteral("t"), QStringLiteral("t"), {"C4"}, {"C4"});
    const HarpDiagram flat(0, HarpRegister::standard, false, cMajor, equal);
    // Only the plain blow and draw cells remain.
    QCOMPARE(flat.cells().size(), 2);
}

void TestDiagram::keyShift_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("shift");
    // Keys up to F# go up from C and the rest go down, so no key moves more than six semitones: G
    // is 7 - 12 = -5.
    const int shifts[12] = {0, 1, 2, 3, 4, 5, 6, -5, -4, -3, -2, -1};
    for (int key = 0; key < 12; ++key) {
        QTest::addRow("standard %d", key) << key << 1 << shifts[key];
    }
    // The register adds or takes an octave on top of the key: low F is 5 - 12 = -7, and high G is
    // -5 + 12 = 7.
    QTest::newRow("low F") << 5 << 0 << -7;
    QTest::newRow("high G") << 7 << 2 << 7;
    QTest::newRow("low C") << 0 << 0 << -12;
}

void TestDiagram::keyShift() {
    QFETCH(int, key);
    QFETCH(int, reg);
    QFETCH(int, shift);
    const HarpDiagram c = build("richter");
    // The slider is on here and off in the other diagram, so the slider rows must not disturb the
    // ids or the pitches of the plain ones.
    const HarpDiagram d = build("richter", key, HarpRegister(reg), true);
    const QList<HarpCell> cCells = c.cells();
    QList<HarpCell> dCells = d.cells();
    // Compare the plain rows; every note moves by the same shift.
    for (const HarpCell& cell : cCells) {
        // Matched by id and not by position, because the extra slider cells move the later ones
        // along the list.
        const auto it = std::find_if(dCells.begin(), dCells.end(),
                                     [&](const HarpCell& x) { return x.id() == cell.id(); });
        QVERIFY(it != dCells.end());
        QCOMPARE(it->pitch.midi() - cell.pitch.midi(), shift);
    }
}

void TestDiagram::scaleTones() {
    const HarpDiagram diagram = build("richter");
    // Draw on hole 2 and blow on hole 3 are both G4. The same pitch must carry the same scale tone
    // wherever it lies.
    const auto& g4Draw = diagram.grid()[rowIndex(diagram, "draw-0")][1];
    const auto& g4Blow = diagram.grid()[rowIndex(diagram, "blow-0")][2];
    QCOMPARE(g4Draw->pitch, g4Blow->pitch);
    QVERIFY(g4Draw->scaleTone.has_value());
    QCOMPARE(g4Draw->scaleTone, g4Blow->scaleTone);
    QCOMPARE(g4Draw->scaleTone->degree.number, 5);
    // Db4 (hole 1 draw bend) is outside C major.
    QVERIFY(!diagram.grid()[rowIndex(diagram, "drawBend-1")][0]->scaleTone);

    // A scale of all twelve notes, so each cell must have a tone, including bends, overblows and
    // slider notes.
    const HarpDiagram chromatic =
        build("richter", 0, HarpRegister::standard, true, scaleDefinitions()[16].tones(0));
    for (const HarpCell& cell : chromatic.cells()) {
        QVERIFY(cell.scaleTone);
        QCOMPARE(cell.scaleTone->pitchClass(), floorMod(cell.pitch.midi(), 12));
    }
    // A later tone with the same pitch class replaces an earlier one.
    const QList<ScaleTone> dup = {ScaleTone{0, {1, 0}}, ScaleTone{0, {2, -2}}};
    const HarpDiagram d2(0, HarpRegister::standard, false, dup, harpTunings()[0]);
    // Both tones have pitch class 0, so C4 could take either one.
    QCOMPARE(d2.grid()[rowIndex(d2, "blow-0")][0]->scaleTone->degree, (ScaleDegree{2, -2}));
}

void TestDiagram::labelsAndIds() {
    const HarpDiagram diagram = build("richter", 0, HarpRegister::standard, true);
    QStringList labels;
    for (const HarpRow& row : diagram.rows()) {
        // A step is a semitone and the label counts whole tones: three steps read as 1.5.
        labels.append(rowLabel(row, russian));
    }
    QCOMPARE(labels, QString::fromUtf8("Оверблоу|Выдох −1.5 т.|Выдох −1.0 т.|Выдох −0.5 т.|"
                                       "Выдох со слайдером|Выдох|Вдох|Вдох со слайдером|"
                                       "Вдох −0.5 т.|Вдох −1.0 т.|Вдох −1.5 т.|Овердроу")
                         .split('|'));
    const QList<HarpCell> cells = diagram.cells();
    // The hole index from 0, a dash, and the id of the row.
    QCOMPARE(diagram.grid()[rowIndex(diagram, "blow-0")][0]->id(), QStringLiteral("0-blow-0"));
    QCOMPARE(diagram.grid()[rowIndex(diagram, "drawBend-3")][2]->id(),
             QStringLiteral("2-drawBend-3"));
    // cells: row order, then ascending hole.
    QCOMPARE(cells.first().id(), QStringLiteral("0-overblow-0"));
    // The last row ends in a filled cell only because hole 10 has an overdraw; cells() leaves
    // empty places out.
    QCOMPARE(cells.last().id(), QStringLiteral("9-overdraw-0"));
}

void TestDiagram::allCombinations() {
    int combinations = 0;
    // Not the C major of the other tests, so a diagram that used a fixed scale would show up in
    // the comparison below.
    const QList<ScaleTone> tones = scaleDefinitions()[2].tones(5);
    for (const HarpTuning& tuning : harpTunings()) {
        for (int key = 0; key < 12; ++key) {
            for (HarpRegister reg :
                 {HarpRegister::low, HarpRegister::standard, HarpRegister::high}) {
                for (bool slider : {false, true}) {
                    ++combinations;
                    const HarpDiagram d(key, reg, slider, tones, tuning);
                    QCOMPARE(d.rows().size(), slider ? 12 : 10);
                    QCOMPARE(d.grid().size(), d.rows().size());
                    // Starts anew for each diagram: ids are unique within one and repeat between
                    // them.
                    QSet<QString> ids;
                    const int holes = tuning.holes();
                    const int blow = int(rowIds(d).indexOf("blow-0"));
                    const int draw = int(rowIds(d).indexOf("draw-0"));
                    // The checks per hole read the plain reeds through these two indices, so their
                    // places are settled first.
                    QCOMPARE(draw, blow + 1);
                    for (int r = 0; r < d.rows().size(); ++r) {
                        QCOMPARE(d.grid()[r].size(), holes);
                        for (int h = 0; h < holes; ++h) {
                            const auto& cell = d.grid()[r][h];
                            const Technique t = d.rows()[r].technique;
                            // These four sound a reed directly or through the slider and therefore
                            // have a note in each hole; bends and overblows may be missing.
                            if (t == Technique::blow || t == Technique::draw ||
                                t == Technique::sliderBlow || t == Technique::sliderDraw) {
                                QVERIFY(cell);
                            }
                            if (!cell) {
                                continue;
                            }
                            QCOMPARE(cell->hole, h);
                            QCOMPARE(cell->row, d.rows()[r]);
                            // A plausible band for the whole table; an octave error in a tuning or
                            // a shift would tend to leave it.
                            QVERIFY2(cell->pitch.midi() >= 31 && cell->pitch.midi() <= 120,
                                     qPrintable(cell->id()));
                            QVERIFY(!ids.contains(cell->id()));
                            ids.insert(cell->id());
                            const bool inScale = cell->scaleTone.has_value();
                            // Worked out afresh with a plain loop over the tones, independent of
                            // how the diagram finds them.
                            bool expected = false;
                            for (const ScaleTone& tone : tones) {
                                expected |= tone.pitchClass() == floorMod(cell->pitch.midi(), 12);
                            }
                            QCOMPARE(inScale, expected);
                        }
                    }
                    // Per hole: bends only on the higher reed's side, min(3, |diff| - 1) of them,
                    // and exactly one of overblow/overdraw when the reeds differ.
                    for (int h = 0; h < holes; ++h) {
                        // Positive when the draw reed is higher. The sign picks the side that
                        // bends, and the size sets how many bends there are.
                        const int diff =
                            d.grid()[draw][h]->pitch.midi() - d.grid()[blow][h]->pitch.midi();
                        int drawBends = 0;
                        int blowBends = 0;
                        int overs = 0;
                        for (int r = 0; r < d.rows().size(); ++r) {
                            if (!d.grid()[r][h]) {
                                continue;
                            }
                            switch (d.rows()[r].technique) {
                            case Technique::drawBend:
                                ++drawBends;
                                // Bend n lies n semitones below the draw reed, which ties the step
                                // number of the row to the pitch.
                                QCOMPARE(d.grid()[r][h]->pitch.midi(),
                                         d.grid()[draw][h]->pitch.midi() - d.rows()[r].steps);
                                break;
                            case Technique::blowBend:
                                ++blowBends;
                                break;
                            case Technique::overblow:
                            case Technique::overdraw:
                                ++overs;
                                break;
                            default:
                                break;
                            }
                        }
                        // Four semitones give three bends, seven still give three, and one gives
                        // none. Equal reeds are taken out first, because |0| - 1 would be -1.
                        const int bends = diff == 0 ? 0 : std::min(3, std::abs(diff) - 1);
                        QCOMPARE(drawBends, diff > 0 ? bends : 0);
                        QCOMPARE(blowBends, diff < 0 ? bends : 0);
                        // Unlike the bends, this holds for a distance of one semitone as well.
                        QCOMPARE(overs, diff == 0 ? 0 : 1);
                    }
                }
            }
        }
    }
    // 16 tunings, 12 keys, 3 registers and the slider off and on: 16 * 12 * 3 * 2. It fails when a
    // tuning is added, as a reminder that the count is meant to be known.
    QCOMPARE(combinations, 1152);
}

void TestDiagram::tuningErrors() {
    struct Case {
        QStringList blows, draws;
        std::optional<SliderReedNames> slider;
        QString message;
    };
    // The expected texts are Russian although the error carries an English source, so a message
    // without a translation fails here too.
    const QString counts = QStringLiteral("Число нот вдоха и выдоха должно совпадать");
    const QString slider = QStringLiteral("Число нот слайдера должно совпадать с числом отверстий");
    // Two empty lists have equal lengths and are refused all the same. With a slider, both of its
    // lists must match the number of holes: the third row has one blow note too many and the last
    // has no draw note.
    const QList<Case> cases = {
        {{}, {}, std::nullopt, counts},
        {{"C4", "E4"}, {"D4"}, std::nullopt, counts},
        {{"C4"}, {"D4"}, SliderReedNames{{"Db4", "F4"}, {"Eb4"}}, slider},
        {{"C4"}, {"D4"}, SliderReedNames{{"Db4"}, {}}, slider},
    };
    for (const Case& c : cases) {
        try {
            HarpTuning(QStringLiteral("x"), QStringLiteral("x"), c.blows, c.draws, c.slider);
            // Reached only when the constructor did not throw; the macro reports the failure and
            // leaves the test function.
            QFAIL("bad tuning accepted");
        } catch (const ArgumentError& error) {
            QCOMPARE(uiText(russian, error.message()), c.message);
        }
    }
    // The note counts agree here, so the constructor gets as far as reading the names. "H4" is not
    // a note name it knows, which is a different type of error.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             HarpTuning(QStringLiteral("x"), QStringLiteral("x"), {"H4"}, {"D4"}));
}

QTEST_APPLESS_MAIN(TestDiagram)
#include "test_diagram.moc"
