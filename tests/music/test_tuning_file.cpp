/*
 * Tests how harp tunings are read from JSON, as a text, by path and as a whole folder, and how
 * failures are worded. Many cases start from richterFile(), a valid file with one piece swapped,
 * so the expected error can be traced to that piece. A read ends in a tuning or in an error made
 * of file, field, reason and arguments, which tuningFileErrorText() turns into a sentence in the
 * wanted language. Tunings that load are measured against the built-in ones, by their reeds and by
 * the diagrams drawn from them.
 */
#include "l10n/music_texts.h"
#include "music/theory.h"
#include "music/tuning_file.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;

namespace {

// Without arguments this is the good file. Otherwise every occurrence of the first text is
// replaced, so it has to be chosen to hit one place: "mine" in quotes matches the id but not the
// name "Mine", since case counts. The assert catches a pattern that no longer occurs, which would
// leave the file valid and the case testing nothing.
QByteArray richterFile(const QByteArray& replace = {}, const QByteArray& with = {}) {
    QByteArray text = R"({"version": 1, "id": "mine", "names": {"en": "Mine", "ru": "Мой"},
        "holes": 10,
        "blow": ["C4", "E4", "G4", "C5", "E5", "G5", "C6", "E6", "G6", "C7"],
        "draw": ["D4", "G4", "B4", "D5", "F5", "A5", "B5", "D6", "F6", "A6"]})";
    if (!replace.isEmpty()) {
        Q_ASSERT(text.contains(replace));
        text.replace(replace, with);
    }
    return text;
}

// The same reeds under another id, as a user's file would carry them.
HarpTuning renamed(const HarpTuning& tuning, const QString& id) {
    return HarpTuning(id, tuning.displayName(), tuning.blowReeds(), tuning.drawReeds(),
                      tuning.sliderReeds(), tuning.valves(), {});
}

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

// The run has to set the variable: unset, it reads as an empty string and the path starts at the
// file system root.
QString examplesFolder() {
    return qEnvironmentVariable("REEDWISE_SOURCE_DIR") + QStringLiteral("/examples/tunings/");
}

} // namespace

class TestTuningFile : public QObject {
    Q_OBJECT
private slots:
    void readsAGoodFile();
    void badFiles_data();
    void badFiles();
    void builtInsThroughFilesGiveTheSameDiagrams();
    void folder();
    void messages();
    void examples_data();
    void examples();
};

void TestTuningFile::readsAGoodFile() {
    // The unknown member "future" must be passed over without an error. The valves cover blow
    // holes 7 to 10 and draw holes 1 to 6, which is where the 6 below comes from.
    const TuningFileResult result = readTuningFile(richterFile(R"("holes": 10,)",
                                                               R"("holes": 10, "future": [1, 2],
                       "valves": {"blow": [false,false,false,false,false,false,true,true,true,true],
                                  "draw": [true,true,true,true,true,true,false,false,false,false]},)"),
                                                   QStringLiteral("mine.json"));
    QVERIFY(!result.error);
    const HarpTuning& t = *result.tuning;
    QCOMPARE(t.id(), QStringLiteral("mine"));
    QCOMPARE(t.displayName(), QStringLiteral("Mine"));
    QCOMPARE(t.names().value("ru"), QString::fromUtf8("Мой"));
    // richterFile() spells out the reeds of the first built-in tuning, so that tuning has to stay
    // first in the list and the notes have to agree.
    QCOMPARE(t.blowReeds(), harpTunings()[0].blowReeds());
    QCOMPARE(t.drawReeds(), harpTunings()[0].drawReeds());
    QVERIFY(t.valves());
    QCOMPARE(t.valves()->draws.count(true), 6);
    // What the writer gives reads back as the same tuning.
    const TuningFileResult again = readTuningFile(tuningFileText(t), QStringLiteral("x.json"));
    QVERIFY(again.tuning);
    QCOMPARE(*again.tuning, t);
}

// The field is the path of the member at fault, with list entries counted from 0, and is empty
// when the file as a whole is refused. The reason is the untranslated text with its placeholders
// still unfilled.
void TestTuningFile::badFiles_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("empty") << QByteArray() << "" << QByteArray("the file is empty");
    QTest::newRow("only spaces") << QByteArray(" \n\t") << "" << QByteArray("the file is empty");
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << ""
                              << QByteArray("the file is not valid JSON");
    QTest::newRow("an array") << QByteArray("[1]") << ""
                              << QByteArray("the file does not hold a JSON object");
    QTest::newRow("version 2") << richterFile(R"("version": 1)", R"("version": 2)") << "version"
                               << QByteArray("schema version %1 is not supported (only %2)");
    // Equal to 1 as a number but refused all the same: the way the version is written counts, not
    // just its value.
    QTest::newRow("version 1.0") << richterFile(R"("version": 1)", R"("version": 1.0)") << "version"
                                 << QByteArray("schema version %1 is not supported (only %2)");
    QTest::newRow("no version") << richterFile(R"("version": 1,)", "") << "version"
                                << QByteArray("the member is missing");
    QTest::newRow("id with capitals") << richterFile(R"("mine")", R"("Mine")") << "id"
                                      << QByteArray("must be lower-case letters and digits "
                                                    "joined by hyphens");
    QTest::newRow("no names") << richterFile(R"({"en": "Mine", "ru": "Мой"})", "{}") << "names"
                              << QByteArray("must give the name in at least one language");
    QTest::newRow("empty name") << richterFile(R"("Мой")", R"("  ")") << "names.ru"
                                << QByteArray("must be a name of 1 to 100 characters");
    QTest::newRow("0 holes") << richterFile("\"holes\": 10", "\"holes\": 0") << "holes"
                             << QByteArray("the number of holes must be from %1 to %2");
    QTest::newRow("100 holes") << richterFile("\"holes\": 10", "\"holes\": 100") << "holes"
                               << QByteArray("the number of holes must be from %1 to %2");
    // This is 2^64 - 1, too large for a signed 64-bit integer. It has to end as a range error and
    // must not wrap round into some other count.
    QTest::newRow("huge holes") << richterFile("\"holes\": 10", "\"holes\": 18446744073709551615")
                                << "holes"
                                << QByteArray("the number of holes must be from %1 to %2");
    // Both lists are two entries short, but a result holds one error, and blow is reported before
    // draw.
    QTest::newRow("12 holes, 10 reeds") << richterFile("\"holes\": 10", "\"holes\": 12") << "blow"
                                        << QByteArray("must have one entry per hole (%1)");
    // C9 is a proper note, MIDI 120, but reeds may only run from C1 to C8, 24 to 108. The B0 of
    // the next row is 23, just under the lower end.
    QTest::newRow("note out of range") << richterFile(R"("C7"])", R"("C9"])") << "blow[9]"
                                       << QByteArray("the note %1 is outside %2 to %3");
    QTest::newRow("note below C1") << richterFile(R"(["D4")", R"(["B0")") << "draw[0]"
                                   << QByteArray("the note %1 is outside %2 to %3");
    QTest::newRow("not a note") << richterFile(R"("F5")", R"("H5")") << "draw[4]"
                                << QByteArray("must be a note name such as F#5");
    // Found by the fuzzer: an octave so large that octave × 12 overflowed.
    QTest::newRow("a huge octave")
        << richterFile(R"(["D4", "G4")", R"(["D4", "G4444444444444444444")") << "draw[1]"
        << QByteArray("must be a note name such as F#5");
    QTest::newRow("a number for a note") << richterFile(R"("F5")", "65") << "draw[4]"
                                         << QByteArray("must be a note name such as F#5");
    // The unknown "drew" is not what gets reported; the absence of draw is.
    QTest::newRow("draw missing") << richterFile(R"("draw")", R"("drew")") << "draw"
                                  << QByteArray("the member is missing");
    // A 1 does not pass for true. The empty draw list does not match the holes either, but blow
    // comes first.
    QTest::newRow("valve not a flag")
        << richterFile("\"holes\": 10,", "\"holes\": 10, \"valves\": {\"blow\": [1,0,0,0,0,0,0,0,"
                                         "0,0], \"draw\": []},")
        << "valves.blow[0]" << QByteArray("must be true or false");
    QTest::newRow("slider not an object")
        << richterFile("\"holes\": 10,", "\"holes\": 10, \"slider\": true,") << "slider"
        << QByteArray("must be an object");
    // 11 MiB of spaces: unless the size is checked first, this would be reported as an empty file,
    // like the row of blanks above.
    QTest::newRow("11 MB") << QByteArray(11 << 20, ' ') << ""
                           << QByteArray("the file is larger than %1 KiB");
}

void TestTuningFile::badFiles() {
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QByteArray, reason);
    const TuningFileResult result = readTuningFile(text, QStringLiteral("bad.json"));
    QVERIFY(!result.tuning);
    QVERIFY(result.error);
    QCOMPARE(result.error->file, QStringLiteral("bad.json"));
    QCOMPARE(result.error->field, field);
    QCOMPARE(QByteArray(result.error->reason), reason);
    // Each placeholder needs its argument: the note error has %1 to %3 and so must carry three.
    // With fewer, a raw placeholder would be left in the message.
    QCOMPARE(result.error->args.size(), QByteArray(reason).count('%'));
}

// Every built-in tuning written out as a file (without valves) and read back gives the very
// same diagram for every key, register and slider state. Every cell carries its pitch whatever
// the scale, which only labels cells, so a reed that changed on the way shows under any scale
// and position: those go round, each of them met under every tuning, instead of multiplying
// the comparisons (235,008 diagram pairs took over 30 s under the sanitizers).
void TestTuningFile::builtInsThroughFilesGiveTheSameDiagrams() {
    const QList<ScaleDefinition>& scales = scaleDefinitions();
    int compared = 0;
    int firstTurn = 0; // moved on per tuning, so that the tunings meet different pairings
    for (const HarpTuning& builtIn : harpTunings()) {
        const QByteArray text = tuningFileText(renamed(builtIn, QStringLiteral("copy")));
        // The built-in tunings have no valves, and the writer then leaves the member out.
        QVERIFY(!text.contains("valves"));
        const TuningFileResult read = readTuningFile(text, QStringLiteral("copy.json"));
        QVERIFY2(read.tuning, qPrintable(builtIn.id()));
        QSet<QString> scalesMet;
        QSet<int> positionsMet;
        // A tuning takes 12 × 3 × 2 = 72 turns, and each tuning begins one turn later than the one
        // before it.
        int turn = firstTurn++;
        for (int key = 0; key < 12; ++key) {
            for (HarpRegister reg :
                 {HarpRegister::low, HarpRegister::standard, HarpRegister::high}) {
                for (const bool slider : {false, true}) {
                    // 17 scales and 12 positions share no factor, so a pairing comes back only
                    // after 204 turns and the 72 of one tuning all differ. Turn 20, for example,
                    // takes scale index 3 and position 9.
                    const ScaleDefinition& scale = scales[turn % scales.size()];
                    const int position = 1 + turn % 12;
                    ++turn;
                    scalesMet.insert(scale.id);
                    positionsMet.insert(position);
                    // The root is the melody key, seven semitones up per position: key 10 in
                    // position 3 gives 10 + 14 = 24, which wraps to 0.
                    const QList<ScaleTone> tones =
                        scale.tones(floorMod(key + 7 * (position - 1), 12));
                    const HarpDiagram expected(key, reg, slider, tones, builtIn);
                    const HarpDiagram actual(key, reg, slider, tones, *read.tuning);
                    if (actual.rows() != expected.rows() || actual.grid() != expected.grid()) {
                        QFAIL(qPrintable(QStringLiteral("%1 key %2 register %3 slider "
                                                        "%4 %5 position %6")
                                             .arg(builtIn.id())
                                             .arg(key)
                                             .arg(int(reg))
                                             .arg(slider)
                                             .arg(scale.id)
                                             .arg(position)));
                    }
                    ++compared;
                }
            }
        }
        // Proves that the rotation left nothing out: 72 turns pass through 17 scales more than
        // four times and through 12 positions six times.
        QCOMPARE(scalesMet.size(), scales.size());
        QCOMPARE(positionsMet.size(), 12);
    }
    // 16 built-in tunings with 72 turns each make 1,152 pairs. Adding a built-in tuning or a scale
    // means updating the numbers here.
    QCOMPARE(compared, 16 * 12 * 3 * 2);
    QCOMPARE(scales.size(), 17);
}

void TestTuningFile::folder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString d = dir.path() + QLatin1Char('/');
    write(d + "a-mine.json", richterFile());
    // The id is still "mine" and only the English name differs. Files are taken in name order, so
    // a-mine.json keeps the id and this one is refused.
    write(d + "b-again.json", richterFile(R"("en": "Mine")", R"("en": "Again")"));
    write(d + "c-builtin.json", richterFile(R"("mine")", R"("paddy")"));
    write(d + "d-empty.json", {});
    // 10 MiB that is not JSON either. The expected error is about size, so the length is judged
    // before the content.
    write(d + "e-big.json", QByteArray(10 << 20, 'x'));
    // Listed, but gone by the time it is read.
    QVERIFY(QFile::link(d + "nowhere.json", d + "f-gone.json"));
    write(d + "g-other.json", richterFile(R"("mine")", R"("other")"));
    // Without the .json ending a file is neither loaded nor reported.
    write(d + "readme.txt", "not a tuning");

    const TuningLibrary library = loadTuningFolder(dir.path());
    QCOMPARE(library.files, QStringList({"a-mine.json", "g-other.json"}));
    QCOMPARE(library.tunings.size(), 2);
    // The two lists run in parallel: entry 1 is g-other.json in files and its tuning in tunings.
    // Refused files leave no gaps.
    QCOMPARE(library.tunings[1].id(), QStringLiteral("other"));
    QStringList errors;
    for (const TuningFileError& e : library.errors) {
        // value() gives an empty string where a reason has fewer than two arguments. An empty
        // field leaves the blank before the colon seen in the expected texts.
        errors.append(e.file + " " + e.field + ": " +
                      QString::fromUtf8(e.reason).arg(e.args.value(0), e.args.value(1)));
    }
    QCOMPARE(errors, QStringList({
                         "b-again.json id: mine is already the id of the tuning in a-mine.json",
                         "c-builtin.json id: paddy is the id of a built-in tuning",
                         "d-empty.json : the file is empty",
                         "e-big.json : the file is larger than 1024 KiB",
                         "f-gone.json : the file is gone",
                     }));

    // A folder that does not exist has no tunings and no errors.
    const TuningLibrary none = loadTuningFolder(d + "missing");
    QVERIFY(none.tunings.isEmpty());
    QVERIFY(none.errors.isEmpty());
}

void TestTuningFile::messages() {
    // The file name itself holds a %1. Chained arg() calls would put the next argument into it, so
    // this checks that the name comes out as it went in.
    const TuningFileResult range =
        readTuningFile(richterFile(R"("C7"])", R"("C9"])"), QStringLiteral("100%1.json"));
    QCOMPARE(tuningFileErrorText(*range.error, QLocale(QLocale::English)),
             QStringLiteral("Tuning file 100%1.json left out: blow[9]: the note C9 is outside C1 "
                            "to C8."));
    QCOMPARE(tuningFileErrorText(*range.error, QLocale(QLocale::Russian)),
             QString::fromUtf8("Файл строя 100%1.json пропущен: blow[9]: нота C9 вне диапазона "
                               "от C1 до C8."));
    // An error about the whole file has an empty field, and the sentence then drops the field
    // together with its colon.
    const TuningFileResult empty = readTuningFile({}, QStringLiteral("e.json"));
    QCOMPARE(tuningFileErrorText(*empty.error, QLocale(QLocale::Russian)),
             QString::fromUtf8("Файл строя e.json пропущен: файл пуст."));
}

void TestTuningFile::examples_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sameAs");
    QTest::addColumn<int>("valvedReeds");
    // The second column is the id of the built-in tuning with the same reeds. Ten holes with a
    // blow and a draw reed each make 20 reeds, so 10 valves are half of them and 20 are all.
    QTest::newRow("paddy retune") << "paddy-richter-retune.json"
                                  << "paddy" << 0;
    QTest::newRow("half-valved") << "half-valved-richter.json"
                                 << "richter" << 10;
    QTest::newRow("fully valved") << "fully-valved-richter.json"
                                  << "richter" << 20;
}

void TestTuningFile::examples() {
    QFETCH(QString, file);
    QFETCH(QString, sameAs);
    QFETCH(int, valvedReeds);
    const TuningFileResult result = readTuningPath(examplesFolder() + file);
    QVERIFY(!result.error);
    const HarpTuning& t = *result.tuning;
    // Stays null when no built-in has the id, so the check after the loop must come before the
    // pointer is used.
    const HarpTuning* builtIn = nullptr;
    for (const HarpTuning& b : harpTunings()) {
        builtIn = b.id() == sameAs ? &b : builtIn;
    }
    QVERIFY(builtIn);
    QCOMPARE(t.blowReeds(), builtIn->blowReeds());
    QCOMPARE(t.drawReeds(), builtIn->drawReeds());
    // Valves are optional, and a tuning that has none counts as 0.
    QCOMPARE(t.valves() ? t.valves()->blows.count(true) + t.valves()->draws.count(true) : 0,
             valvedReeds);
    // Only the example without valved reeds is compared as a diagram, since the built-in tuning
    // has no valves either.
    if (valvedReeds == 0) {
        // Cell for cell the built-in's diagram.
        const QList<ScaleTone> tones = scaleDefinitions()[0].tones(0);
        QCOMPARE(HarpDiagram(0, HarpRegister::standard, false, tones, t).grid(),
                 HarpDiagram(0, HarpRegister::standard, false, tones, *builtIn).grid());
    }
}

QTEST_APPLESS_MAIN(TestTuningFile)
#include "test_tuning_file.moc"
