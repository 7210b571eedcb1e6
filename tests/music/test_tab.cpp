#include "music/tab_harp.h"
#include "music/tab_symbol.h"
#include "music/tab_text.h"
#include "music/tab_transposition.h"
#include "music/theory.h"

#include <QTest>

using namespace reedwise;

Q_DECLARE_METATYPE(reedwise::TabSetting)

namespace {

int tuningIndex(const QString& id) {
    for (int i = 0; i < harpTunings().size(); ++i) {
        if (harpTunings()[i].id() == id) {
            return i;
        }
    }
    return -1;
}

int scaleIndex(const QString& id) {
    for (int i = 0; i < scaleDefinitions().size(); ++i) {
        if (scaleDefinitions()[i].id == id) {
            return i;
        }
    }
    return -1;
}

TabSetting setting(const QString& tuning, int harpKey = 0, int position = 1, bool slider = false,
                   bool overbends = true, HarpRegister reg = HarpRegister::standard) {
    return TabSetting{KeySelection(harpKey, position), tuningIndex(tuning), reg, slider, overbends};
}

// Errors as "line:column token problem", the way a reader checks them.
QStringList errorTexts(const ParsedTab& tab) {
    static const char* names[] = {"noSuchHole", "noSuchBend", "noOverbend",
                                  "noSlide",    "malformed",  "unclosedChord"};
    QStringList out;
    for (const TabError& error : tab.errors) {
        out.append(QStringLiteral("%1:%2 %3 %4")
                       .arg(error.line)
                       .arg(error.column)
                       .arg(error.token, QLatin1String(names[int(error.problem)])));
    }
    return out;
}

// Richter with valves: flags per hole, 'b' a valve over the blow slot, 'd' over the draw slot,
// "bd" both, "" none.
HarpTuning valvedRichter(const QStringList& holes) {
    const HarpTuning& richter = harpTunings()[tuningIndex("richter")];
    ReedValves valves;
    for (const QString& hole : holes) {
        valves.blows.append(hole.contains(u'b'));
        valves.draws.append(hole.contains(u'd'));
    }
    return HarpTuning(QStringLiteral("valved"), QStringLiteral("Valved"), richter.blowReeds(),
                      richter.drawReeds(), std::nullopt, valves,
                      {{QStringLiteral("en"), QStringLiteral("Valved")}});
}

// The half-valved Richter: the higher reed's slot valved, draw in 1–6, blow in 7–10.
HarpTuning halfValvedRichter() {
    return valvedRichter({"d", "d", "d", "d", "d", "d", "b", "b", "b", "b"});
}

QString notesOf(const ParsedTab& tab) {
    return tabNotesText(tab, scaleDefinitions().constFirst().tones(0));
}

} // namespace

class TestTab : public QObject {
    Q_OBJECT
private slots:
    void richterSymbols_data();
    void richterSymbols();
    void valvedSymbols_data();
    void valvedSymbols();
    void valvedReading();
    void everyCellRoundTrip();
    void readingForms_data();
    void readingForms();
    void parserLayout();
    void parserErrors_data();
    void parserErrors();
    void notesToTab_data();
    void notesToTab();
    void preferenceOrder();
    void transposition_data();
    void transposition();
};

// Each row of the C Richter diagram in both styles, holes 1 to 10 ("·" where there is none).
void TestTab::richterSymbols_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("plus");
    QTest::newRow("overblow") << "overblow-0"
                              << "1o 2o 3o 4o 5o 6o · · · ·"
                              << "+1o +2o +3o +4o +5o +6o · · · ·";
    QTest::newRow("blowBend-2") << "blowBend-2"
                                << "· · · · · · · · · 10''"
                                << "· · · · · · · · · +10''";
    QTest::newRow("blowBend-1") << "blowBend-1"
                                << "· · · · · · · 8' 9' 10'"
                                << "· · · · · · · +8' +9' +10'";
    QTest::newRow("blow") << "blow-0"
                          << "1 2 3 4 5 6 7 8 9 10"
                          << "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10";
    QTest::newRow("draw") << "draw-0"
                          << "-1 -2 -3 -4 -5 -6 -7 -8 -9 -10"
                          << "-1 -2 -3 -4 -5 -6 -7 -8 -9 -10";
    QTest::newRow("drawBend-1") << "drawBend-1"
                                << "-1' -2' -3' -4' · -6' · · · ·"
                                << "-1' -2' -3' -4' · -6' · · · ·";
    QTest::newRow("drawBend-3") << "drawBend-3"
                                << "· · -3''' · · · · · · ·"
                                << "· · -3''' · · · · · · ·";
    QTest::newRow("overdraw") << "overdraw-0"
                              << "· · · · · · -7o -8o -9o -10o"
                              << "· · · · · · -7o -8o -9o -10o";
    QTest::newRow("sliderBlow") << "sliderBlow-0"
                                << "1* 2* 3* 4* 5* 6* 7* 8* 9* 10*"
                                << "+1* +2* +3* +4* +5* +6* +7* +8* +9* +10*";
    QTest::newRow("sliderDraw") << "sliderDraw-0"
                                << "-1* -2* -3* -4* -5* -6* -7* -8* -9* -10*"
                                << "-1* -2* -3* -4* -5* -6* -7* -8* -9* -10*";
}

void TestTab::richterSymbols() {
    QFETCH(QString, row);
    QFETCH(QString, plain);
    QFETCH(QString, plus);
    const HarpDiagram diagram(0, HarpRegister::standard, true, {},
                              harpTunings()[tuningIndex("richter")]);
    qsizetype index = -1;
    for (qsizetype i = 0; i < diagram.rows().size(); ++i) {
        if (diagram.rows()[i].id() == row) {
            index = i;
        }
    }
    QVERIFY(index >= 0);
    for (const auto& [style, expected] :
         {std::pair{TabStyle::plain, plain}, std::pair{TabStyle::plus, plus}}) {
        QStringList symbols;
        for (const auto& cell : diagram.grid()[index]) {
            symbols.append(cell ? tabSymbol(*cell, style) : QStringLiteral("·"));
        }
        QCOMPARE(symbols.join(u' '), expected);
    }
}

// The bend rows of valved harps in C, holes 1 to 10: a valved bend carries its v.
void TestTab::valvedSymbols_data() {
    QTest::addColumn<QStringList>("valves");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("plain");
    const QStringList half = {"d", "d", "d", "d", "d", "d", "b", "b", "b", "b"};
    const QStringList full3 = {"", "", "bd", "", "", "", "", "", "", ""};
    QTest::newRow("half-valved, blow bends") << half << "blowBend-1"
                                             << "1'v 2'v 3'v 4'v 5'v 6'v · 8' 9' 10'";
    QTest::newRow("half-valved, draw bends") << half << "drawBend-1"
                                             << "-1' -2' -3' -4' · -6' -7'v -8'v -9'v -10'v";
    QTest::newRow("half-valved, whole-step draw bends") << half << "drawBend-2"
                                                        << "· -2'' -3'' · · · · · · ·";
    QTest::newRow("half-valved, no overblows") << half << "overblow-0"
                                               << "· · · · · · · · · ·";
    QTest::newRow("hole 3 fully valved, blow") << full3 << "blowBend-1"
                                               << "· · 3'v · · · · 8' 9' 10'";
    QTest::newRow("hole 3 fully valved, draw") << full3 << "drawBend-1"
                                               << "-1' -2' -3'v -4' · -6' · · · ·";
    QTest::newRow("hole 3 fully valved, no deeper bend") << full3 << "drawBend-2"
                                                         << "· -2'' · · · · · · · ·";
}

void TestTab::valvedSymbols() {
    QFETCH(QStringList, valves);
    QFETCH(QString, row);
    QFETCH(QString, plain);
    const TabHarp harp(0, HarpRegister::standard, valvedRichter(valves), false, true);
    const HarpDiagram& diagram = harp.diagram();
    qsizetype index = -1;
    for (qsizetype i = 0; i < diagram.rows().size(); ++i) {
        if (diagram.rows()[i].id() == row) {
            index = i;
        }
    }
    QVERIFY(index >= 0);
    QStringList symbols;
    for (const auto& cell : diagram.grid()[index]) {
        symbols.append(cell ? tabSymbol(*cell, TabStyle::plain) : QStringLiteral("·"));
        if (cell) {
            // Each symbol reads back as its own cell, in both styles.
            for (const TabStyle style : {TabStyle::plain, TabStyle::plus}) {
                const auto found = harp.resolve(TabSymbol::read(tabSymbol(*cell, style)).symbol);
                QVERIFY(std::holds_alternative<HarpCell>(found));
                QCOMPARE(std::get<HarpCell>(found), *cell);
            }
        }
    }
    QCOMPARE(symbols.join(u' '), plain);
}

// Reading on valved and unvalved harps: the v asks for a valve; a plain bend mark still
// names the valved bend that is the hole's only one, and is written back with its v; notes
// become valved bends where those are the way to play them; the user's tuning is found by
// its index after the built-in ones.
void TestTab::valvedReading() {
    const TabHarp valved(0, HarpRegister::standard, halfValvedRichter(), false, true);
    const TabHarp plain = setting("richter").harp();
    QCOMPARE(errorTexts(parseTab(QStringLiteral("-4'v 5'v"), plain)),
             QStringList({"1:1 -4'v noSuchBend", "1:6 5'v noSuchBend"}));
    QCOMPARE(errorTexts(parseTab(QStringLiteral("4o -3'v"), valved)),
             QStringList({"1:1 4o noOverbend", "1:4 -3'v noSuchBend"}));
    const ParsedTab lenient = parseTab(QStringLiteral("5' -8' -3''"), valved);
    QVERIFY(lenient.errors.isEmpty());
    QCOMPARE(tabText(lenient, TabStyle::plus), QStringLiteral("+5'v -8'v -3''"));
    QCOMPARE(notesOf(lenient), QStringLiteral("Eb5 Db6 A4"));
    // The C blues scale from C5: the minor third and the flat seven as valved bends.
    const QList<Pitch> blues = {Pitch::parse("C5"),  Pitch::parse("Eb5"), Pitch::parse("F5"),
                                Pitch::parse("Gb5"), Pitch::parse("G5"),  Pitch::parse("Bb5"),
                                Pitch::parse("C6")};
    QCOMPARE(tabText(tabForNotes(blues, valved), TabStyle::plain),
             QStringLiteral("4 5'v -5 6'v 6 -7'v 7"));
    QCOMPARE(tabText(tabForNotes(blues, plain), TabStyle::plain),
             QStringLiteral("4 4o -5 5o 6 6o 7"));

    TabSetting custom = setting("richter");
    custom.customTunings = {halfValvedRichter()};
    custom.tuningIndex = int(harpTunings().size());
    QCOMPARE(custom.tuning().id(), QStringLiteral("valved"));
    QCOMPARE(tabText(parseTab(QStringLiteral("5'"), custom.harp()), TabStyle::plain),
             QStringLiteral("5'v"));
    custom.tuningIndex = int(harpTunings().size()) + 1; // a tuning that is gone
    QCOMPARE(custom.tuning().id(), QStringLiteral("richter"));
    // Re-tabbed from the plain harp onto the valved one, the overblows become valved bends.
    TabSetting from = setting("richter");
    TabSetting to = from;
    to.customTunings = {halfValvedRichter()};
    to.tuningIndex = int(harpTunings().size());
    const TransposedTab moved = transposeTab(parseTab(QStringLiteral("4 4o 5o 6o"), plain), from,
                                             to, TabTransposeMode::keepNotes, TabStyle::plain);
    QCOMPARE(moved.text, QStringLiteral("4 5'v 6'v -7'v"));
    QCOMPARE(moved.marked, 0);
}

// Every cell of every tuning, key, register and slider state, in both styles, reads back as
// itself; no two cells of a diagram share a symbol.
void TestTab::everyCellRoundTrip() {
    int checked = 0;
    for (const HarpTuning& tuning : harpTunings()) {
        for (int key = 0; key < 12; ++key) {
            for (const HarpRegister reg :
                 {HarpRegister::low, HarpRegister::standard, HarpRegister::high}) {
                for (const bool slider : {false, true}) {
                    const TabHarp harp(key, reg, tuning, slider, true);
                    const QList<HarpCell> cells = harp.diagram().cells();
                    for (const TabStyle style : {TabStyle::plain, TabStyle::plus}) {
                        QSet<QString> seen;
                        for (const HarpCell& cell : cells) {
                            const QString symbol = tabSymbol(cell, style);
                            QVERIFY2(!seen.contains(symbol), qPrintable(symbol));
                            seen.insert(symbol);
                            const TabSymbol::Reading reading = TabSymbol::read(symbol);
                            QCOMPARE(reading.form, TabSymbol::Form::symbol);
                            const auto found = harp.resolve(reading.symbol);
                            QVERIFY2(std::holds_alternative<HarpCell>(found),
                                     qPrintable(tuning.id() + u' ' + symbol));
                            QCOMPARE(std::get<HarpCell>(found), cell);
                            // The harp's preferred cells for the pitch include this one.
                            QVERIFY(harp.cellsFor(cell.pitch).contains(cell));
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    QVERIFY(checked > 16 * 12 * 3 * 2 * 2 * 30);
}

void TestTab::readingForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("plus"); // the symbol written in the plus style
    const int symbol = int(TabSymbol::Form::symbol);
    const int notTab = int(TabSymbol::Form::notTab);
    const int malformed = int(TabSymbol::Form::malformed);
    QTest::newRow("blow") << "4" << symbol << "+4";
    QTest::newRow("plus blow") << "+4" << symbol << "+4";
    QTest::newRow("draw") << "-4" << symbol << "-4";
    QTest::newRow("minus sign") << "\u22123''" << symbol << "-3''";
    QTest::newRow("prime and quote") << "-3\u2032\u2019" << symbol << "-3''";
    QTest::newRow("overdraw") << "-7o" << symbol << "-7o";
    QTest::newRow("capital O") << "6O" << symbol << "+6o";
    QTest::newRow("slide <") << "-2<" << symbol << "-2*";
    QTest::newRow("four bends") << "-3''''" << symbol << "-3''''";
    QTest::newRow("word") << "3rd" << notTab << "";
    QTest::newRow("sign alone") << "-" << notTab << "";
    QTest::newRow("letters") << "oh" << notTab << "";
    QTest::newRow("bend and overbend") << "4'o" << malformed << "";
    QTest::newRow("two slides") << "5**" << malformed << "";
    QTest::newRow("slide first") << "5*'" << malformed << "";
    QTest::newRow("valved blow bend") << "5'v" << symbol << "+5'v";
    QTest::newRow("valved draw bend, capital V") << "-8'V" << symbol << "-8'v";
    QTest::newRow("v without a bend is a word") << "4v" << notTab << "";
    QTest::newRow("v before the bend") << "4v'" << notTab << "";
    QTest::newRow("valve and overbend") << "5'vo" << malformed << "";
    QTest::newRow("two valve marks") << "5'vv" << malformed << "";
}

void TestTab::readingForms() {
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(QString, plus);
    const TabSymbol::Reading reading = TabSymbol::read(text);
    QCOMPARE(int(reading.form), form);
    if (reading.form == TabSymbol::Form::symbol) {
        QCOMPARE(reading.symbol.text(TabStyle::plus), plus);
    }
}

// Lines, bars, chords and lyrics are all kept, each where it was written.
void TestTab::parserLayout() {
    const TabHarp harp = setting("richter").harp();
    const QString text = QStringLiteral("Oh when the | 6 -6 (4 5 6)\r\n\n(-4-5) | (oh) 3rd [Bb3]");
    const ParsedTab tab = parseTab(text, harp);
    QVERIFY(tab.errors.isEmpty());
    QCOMPARE(tab.lines, 3);
    QStringList kinds;
    for (const TabToken& token : tab.tokens) {
        kinds.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(token.line)
                         .arg(token.column)
                         .arg(int(token.kind))
                         .arg(token.text));
    }
    // kinds: note 0, chord 1, bar 2, lyric 3
    QCOMPARE(kinds, QStringList({"1:1:3:Oh", "1:4:3:when", "1:9:3:the", "1:13:2:|", "1:15:0:6",
                                 "1:17:0:-6", "1:20:1:(4 5 6)", "3:1:1:(-4-5)", "3:8:2:|",
                                 "3:10:3:(oh)", "3:15:3:3rd", "3:19:0:[Bb3]"}));
    QCOMPARE(notesOf(tab), QStringLiteral("Oh when the | G5 A5 (C5 E5 G5)\n\n(D5 F5) | (oh) 3rd "
                                          "[Bb3]"));
    QCOMPARE(tabText(tab, TabStyle::plus),
             QStringLiteral("Oh when the | +6 -6 (+4 +5 +6)\n\n(-4 -5) | (oh) 3rd [Bb3]"));
    QCOMPARE(tab.soundingTokens(), QList<int>({4, 5, 6, 7, 11}));
    QVERIFY(!tab.tokens[11].notes.constFirst().cell);
}

void TestTab::parserErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tuning");
    QTest::addColumn<bool>("slider");
    QTest::addColumn<bool>("overbends");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("no hole 11") << "4 -4 11"
                                << "richter" << false << true << QStringList{"1:6 11 noSuchHole"};
    QTest::newRow("no hole 0, line 2")
        << "4\n  0 -13"
        << "power-draw-lucky-13" << false << true << QStringList{"2:3 0 noSuchHole"};
    QTest::newRow("no hole 13 on 10")
        << "-13"
        << "richter" << false << true << QStringList{"1:1 -13 noSuchHole"};
    QTest::newRow("blow bend on 3")
        << "3'"
        << "richter" << false << true << QStringList{"1:1 3' noSuchBend"};
    QTest::newRow("no bend on 5 draw")
        << "-4 -5'"
        << "richter" << false << true << QStringList{"1:4 -5' noSuchBend"};
    QTest::newRow("country has -5'") << "-4 -5'"
                                     << "country" << false << true << QStringList{};
    QTest::newRow("four bends") << "\t-3''''"
                                << "richter" << false << true
                                << QStringList{"1:2 -3'''' noSuchBend"};
    QTest::newRow("third bend of 3 draw, paddy")
        << "-3'''"
        << "paddy" << false << true << QStringList{"1:1 -3''' noSuchBend"};
    QTest::newRow("overblow on 7")
        << "6o 7o"
        << "richter" << false << true << QStringList{"1:4 7o noOverbend"};
    QTest::newRow("overdraw on 6")
        << "-7o -6o"
        << "richter" << false << true << QStringList{"1:5 -6o noOverbend"};
    QTest::newRow("overbends off")
        << "-4 6o"
        << "richter" << false << false << QStringList{"1:4 6o noOverbend"};
    QTest::newRow("slider off") << "4* -4"
                                << "richter" << false << true << QStringList{"1:1 4* noSlide"};
    QTest::newRow("slider on") << "4* -4*"
                               << "pop" << true << true << QStringList{};
    QTest::newRow("slider bend") << "-4'*"
                                 << "pop" << true << true << QStringList{"1:1 -4'* noSuchBend"};
    QTest::newRow("malformed") << "4'o 5**"
                               << "richter" << false << true
                               << QStringList{"1:1 4'o malformed", "1:5 5** malformed"};
    QTest::newRow("chord member") << "(-4-5 -12) 4"
                                  << "richter" << false << true
                                  << QStringList{"1:7 -12 noSuchHole"};
    QTest::newRow("chord with word")
        << "(4 la)"
        << "richter" << false << true << QStringList{"1:4 la malformed"};
    QTest::newRow("unclosed chord")
        << "4\n-4 (4 5 6"
        << "richter" << false << true << QStringList{"2:4 (4 5 6 unclosedChord"};
}

void TestTab::parserErrors() {
    QFETCH(QString, text);
    QFETCH(QString, tuning);
    QFETCH(bool, slider);
    QFETCH(bool, overbends);
    QFETCH(QStringList, errors);
    const ParsedTab tab = parseTab(text, setting(tuning, 0, 1, slider, overbends).harp());
    QCOMPARE(errorTexts(tab), errors);
    // Nothing is dropped: the text written back holds every token of the input.
    QCOMPARE(
        tabText(tab, TabStyle::plain).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
        QString(text).replace(u'\t', u' ').split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
}

// A scale from a start note, written as the tab of the harp (worked by hand).
void TestTab::notesToTab_data() {
    QTest::addColumn<QString>("tuning");
    QTest::addColumn<int>("harpKey");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("tab");
    QTest::newRow("C major from C5") << "richter" << 0 << 1 << "major"
                                     << "C5"
                                     << "4 -4 5 -5 6 -6 -7 7";
    QTest::newRow("C major from C4") << "richter" << 0 << 1 << "major"
                                     << "C4"
                                     << "1 -1 2 -2'' -2 -3'' -3 4";
    QTest::newRow("D blues, C harp, 3rd") << "richter" << 0 << 3 << "blues"
                                          << "D4"
                                          << "-1 -2'' -2 -3''' -3'' 4 -4";
    QTest::newRow("A blues, G harp, 3rd") << "richter" << 7 << 3 << "blues"
                                          << "A3"
                                          << "-1 -2'' -2 -3''' -3'' 4 -4";
    QTest::newRow("D blues, C harp, 3rd, high") << "richter" << 0 << 3 << "blues"
                                                << "D5"
                                                << "-4 -5 6 -6' -6 7 -8";
    QTest::newRow("E blues, A harp, 2nd") << "richter" << 9 << 2 << "blues"
                                          << "E4"
                                          << "-2 -3' 4 -4' -4 -5 6";
    QTest::newRow("C major from C4, paddy") << "paddy" << 0 << 1 << "major"
                                            << "C4"
                                            << "1 -1 2 -2'' -2 3 -3 4";
    QTest::newRow("C major from C6, country") << "country" << 0 << 1 << "major"
                                              << "C6"
                                              << "7 -8 8 -9 9 -10 10' 10";
    QTest::newRow("chromatic, 1st to 3rd hole") << "richter" << 0 << 1 << "chromatic"
                                                << "C4"
                                                << "1 -1' -1 1o 2 -2'' -2' -2 -3''' -3'' -3' -3 4";
}

void TestTab::notesToTab() {
    QFETCH(QString, tuning);
    QFETCH(int, harpKey);
    QFETCH(int, position);
    QFETCH(QString, scale);
    QFETCH(QString, start);
    QFETCH(QString, tab);
    const KeySelection keys(harpKey, position);
    const Pitch tonic = Pitch::parse(start);
    QCOMPARE(floorMod(tonic.midi(), 12), keys.melodyKey());
    QList<Pitch> notes;
    for (const ScaleTone& tone : scaleDefinitions()[scaleIndex(scale)].tones(keys.melodyKey())) {
        notes.append(tonic.transpose(tone.semitonesAboveTonic()));
    }
    notes.append(tonic.transpose(12));
    const TabSetting harp = setting(tuning, harpKey, position);
    const ParsedTab written = tabForNotes(notes, harp.harp());
    QCOMPARE(tabText(written, TabStyle::plain), tab);
    // Reading the tab back gives the same notes.
    const ParsedTab read = parseTab(tab, harp.harp());
    QVERIFY(read.errors.isEmpty());
    QCOMPARE(tabNotesText(read, {}), tabNotesText(written, {}));
}

void TestTab::preferenceOrder() {
    const TabHarp harp = setting("richter").harp();
    const auto symbols = [](const QList<HarpCell>& cells) {
        QStringList out;
        for (const HarpCell& cell : cells) {
            out.append(tabSymbol(cell, TabStyle::plain));
        }
        return out.join(u' ');
    };
    // G4 after 2'' (hole 2): 2 draw, then 3 blow, the other choice.
    QCOMPARE(symbols(harp.cellsFor(Pitch::parse("G4"), 1)), QStringLiteral("-2 3"));
    QCOMPARE(symbols(harp.cellsFor(Pitch::parse("G4"), 3)), QStringLiteral("3 -2"));
    // Plain before bend before overbend: C5 is 4, or 3 overblown.
    QCOMPARE(symbols(harp.cellsFor(Pitch::parse("C5"), 2)), QStringLiteral("4 3o"));
    // Bends by reach, then depth: Ab4 after hole 2 is 2 overblown only after the 3 bend.
    QCOMPARE(symbols(harp.cellsFor(Pitch::parse("Ab4"), 1)), QStringLiteral("-3''' 2o"));
    // Without overbends in use the overbend is left out.
    QCOMPARE(symbols(setting("richter", 0, 1, false, false).harp().cellsFor(Pitch::parse("C5"))),
             QStringLiteral("4"));
    // The slider before a bend: Db4 on a slider harp.
    QCOMPARE(symbols(setting("richter", 0, 1, true).harp().cellsFor(Pitch::parse("Db4"))),
             QStringLiteral("1* -1'"));
    QVERIFY(harp.cellsFor(Pitch::parse("B3")).isEmpty());
}

void TestTab::transposition_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<TabSetting>("from");
    QTest::addColumn<TabSetting>("to");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("position"); // of the target
    QTest::addColumn<int>("marked");
    const int notes = int(TabTransposeMode::keepNotes);
    const int degrees = int(TabTransposeMode::keepDegrees);
    const TabSetting c = setting("richter");
    // Mary had a little lamb in C, first position.
    const QString mary = QStringLiteral("5 -4 4 -4 | 5 5 5");
    QTest::newRow("1st to 2nd position, degrees")
        << mary << c << setting("richter", 0, 2) << degrees << "-7 -6 6 -6 | -7 -7 -7" << 2 << 0;
    QTest::newRow("1st to 3rd position, degrees")
        << mary << c << setting("richter", 0, 3) << degrees << "-2' 2 -1 2 | -2' -2' -2'" << 3 << 0;
    QTest::newRow("C harp to G harp, degrees")
        << mary << c << setting("richter", 7, 1) << degrees << "5 -4 4 -4 | 5 5 5" << 1 << 0;
    QTest::newRow("C harp to G harp, notes")
        << mary << c << setting("richter", 7, 1) << notes << "-6 6 -5 6 | -6 -6 -6" << 12 << 0;
    const QString scale = QStringLiteral("3 -3'' -3 4 -4 5 -5 6");
    QTest::newRow("Richter to Paddy, notes")
        << scale << c << setting("paddy") << notes << "-2 3 -3 4 -4 5 -5 6" << 1 << 0;
    QTest::newRow("Richter to Country, notes")
        << scale << c << setting("country") << notes << "3 -3'' -3 4 -4 5 -5' 6" << 1 << 0;
    QTest::newRow("lacking without overbends")
        << "-3''' (4 5)" << c << setting("paddy", 0, 1, false, false) << notes << "[Ab4] (4 5)" << 1
        << 1;
    QTest::newRow("overblown on Paddy")
        << "-3''' (4 5)" << c << setting("paddy") << notes << "2o (4 5)" << 1 << 0;
    QTest::newRow("high register, notes")
        << "1 -1 | lyric 4" << c << setting("richter", 0, 1, false, true, HarpRegister::high)
        << notes << "[C4] [D4] | lyric 1" << 1 << 2;
    QTest::newRow("low register, degrees")
        << "1 -1 | lyric 4" << c << setting("richter", 0, 1, false, true, HarpRegister::low)
        << degrees << "1 -1 | lyric 4" << 1 << 0;
    QTest::newRow("marked note placed")
        << "[A4] -4" << setting("paddy", 0, 1, false, false) << c << notes << "-3'' -4" << 1 << 0;
}

void TestTab::transposition() {
    QFETCH(QString, tab);
    QFETCH(TabSetting, from);
    QFETCH(TabSetting, to);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QFETCH(int, position);
    QFETCH(int, marked);
    const ParsedTab source = parseTab(tab, from.harp());
    QVERIFY(source.errors.isEmpty());
    const TransposedTab moved =
        transposeTab(source, from, to, TabTransposeMode(mode), TabStyle::plain);
    QCOMPARE(moved.text, expected);
    QCOMPARE(moved.target.keys.position(), position);
    QCOMPARE(moved.marked, marked);
    // The new tab reads back on the target as the same notes, at the columns given.
    const ParsedTab reread = parseTab(moved.text, moved.target.harp());
    QVERIFY(reread.errors.isEmpty());
    QCOMPARE(reread.tokens.size(), moved.tab.tokens.size());
    for (int i = 0; i < reread.tokens.size(); ++i) {
        QCOMPARE(reread.tokens[i].column, moved.tab.tokens[i].column);
        QCOMPARE(reread.tokens[i].notes, moved.tab.tokens[i].notes);
    }
}

QTEST_APPLESS_MAIN(TestTab)
#include "test_tab.moc"
