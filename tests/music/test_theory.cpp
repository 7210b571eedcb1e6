/*
 * Checks the music core against worked examples: note names to MIDI numbers and back, harp key and
 * position to melody key, and scale degrees to spelled names, labels and roles. The table-driven
 * tests come in pairs: Qt Test runs the _data slot first, then its partner once per row, which
 * fetches the values by column name. The tests of spelling, roles and labels share tonesOf(),
 * which looks a scale up by id and builds its tones on a root. Nothing carries over from one test
 * to the next.
 */
#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "music/errors.h"
#include "music/key_selection.h"
#include "music/theory.h"

#include <QTest>

using namespace reedwise;

namespace {

// The program's texts are English source texts; the Russian ones come from the translation.
const QLocale russian(QLocale::Russian, QLocale::Russia);

QStringList names(const QList<ScaleTone>& tones) {
    QStringList result;
    for (const ScaleTone& tone : tones) {
        result.append(tone.name());
    }
    return result;
}

int scaleIndex(const char* id) {
    const auto& defs = scaleDefinitions();
    for (int i = 0; i < defs.size(); ++i) {
        if (defs[i].id == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

// The id has to be in the table, because scaleIndex() answers -1 for an unknown one and that is no
// valid index. The root counts semitones from C as 0.
QList<ScaleTone> tonesOf(const char* id, int root) {
    return scaleDefinitions()[scaleIndex(id)].tones(root);
}

} // namespace

class TestTheory : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseErrors_data();
    void parseErrors();
    void frequency();
    void transpose();
    void nameWithOctave_data();
    void nameWithOctave();
    void melodyKeyRoundTrip();
    void melodyKeyExamples();
    void scaleTable();
    void spelling_data();
    void spelling();
    void roles();
    void pitchNames_data();
    void pitchNames();
    void degreeLabels_data();
    void degreeLabels();
};

void TestTheory::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("midi");
    QTest::newRow("C4") << "C4" << 60;
    QTest::newRow("A4") << "A4" << 69;
    // Octaves start at -1, so a name is worth 12 × (octave + 1) + letter + accidentals: C-1 is 0
    // and G9 is 120 + 7 = 127, the two ends of the range.
    QTest::newRow("C-1") << "C-1" << 0;
    QTest::newRow("G9") << "G9" << 127;
    // The octave number belongs to the letter, not to the sounding pitch: Cb4 is 60 - 1 = 59 and
    // B#3 is 48 + 11 + 1 = 60.
    QTest::newRow("Cb4") << "Cb4" << 59;
    QTest::newRow("B#3") << "B#3" << 60;
    QTest::newRow("Ebb4") << "Ebb4" << 62;
    QTest::newRow("Bb-1") << "Bb-1" << 10;
    QTest::newRow("F##2") << "F##2" << 43;
}

void TestTheory::parse() {
    QFETCH(QString, text);
    QFETCH(int, midi);
    QCOMPARE(Pitch::parse(text).midi(), midi);
}

void TestTheory::parseErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("Нота вне диапазона MIDI");
    const QString format = QStringLiteral("Некорректная нота");
    // Well formed, but one step outside: G#9 would be 128 and Cb-1 would be -1.
    QTest::newRow("G#9") << "G#9" << range;
    QTest::newRow("Cb-1") << "Cb-1" << range;
    // The number is too long for an integer, yet the form is right, so it counts as out of range
    // and not as malformed.
    QTest::newRow("huge octave") << "C99999999999999999999" << range;
    QTest::newRow("H4") << "H4" << format;
    QTest::newRow("c4") << "c4" << format;
    QTest::newRow("C") << "C" << format;
    QTest::newRow("C#b4") << "C#b4" << format;
    QTest::newRow("C###4") << "C###4" << format;
    // In many regular expression engines $ also matches before a final newline, so a pattern that
    // ends with it would let this text through.
    QTest::newRow("trailing newline") << "C4\n" << format;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("C\u0664") << format;
    QTest::newRow("empty") << "" << format;
}

void TestTheory::parseErrors() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        Pitch::parse(text);
        QFAIL("parse accepted the text");
    } catch (const FormatError& error) {
        QCOMPARE(uiText(russian, error.message()), message);
        QCOMPARE(error.source(), text);
    }
}

// A4 is the reference and an octave doubles it. Middle C lies nine semitones lower, 440 ×
// 2^(-9/12), an irrational number and so compared within a tolerance.
void TestTheory::frequency() {
    QCOMPARE(Pitch(69).frequency(), 440.0);
    QCOMPARE(Pitch(81).frequency(), 880.0);
    QVERIFY(qAbs(Pitch(60).frequency() - 261.6255653005986) < 1e-9);
}

void TestTheory::transpose() {
    QCOMPARE(Pitch(60).transpose(12).midi(), 72);
    // One step past each end, to 128 and -1. The error must report the value that was asked for,
    // not one clamped to the range.
    for (auto [start, step] : {std::pair{127, 1}, std::pair{0, -1}}) {
        try {
            Pitch(start).transpose(step);
            QFAIL("transpose left 0..127");
        } catch (const RangeError& error) {
            QCOMPARE(error.value(), start + step);
            QCOMPARE(error.min(), 0);
            QCOMPARE(error.max(), 127);
            QCOMPARE(error.name(), QStringLiteral("midi"));
        }
    }
}

// The reverse of parse(): the caller picks the spelling and the octave follows its letter. For 59
// as Cb, undoing the flat gives 60 and so octave 4, where a plain 59 / 12 - 1 would give 3.
void TestTheory::nameWithOctave_data() {
    QTest::addColumn<int>("midi");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Cb4") << 59 << "Cb"
                         << "Cb4";
    QTest::newRow("B#3") << 60 << "B#"
                         << "B#3";
    QTest::newRow("Db4") << 61 << "Db"
                         << "Db4";
    QTest::newRow("C-1") << 0 << "C"
                         << "C-1";
    QTest::newRow("Cb0") << 11 << "Cb"
                         << "Cb0";
    QTest::newRow("Bbb4") << 69 << "Bbb"
                          << "Bbb4";
    QTest::newRow("E#5") << 77 << "E#"
                         << "E#5";
}

void TestTheory::nameWithOctave() {
    QFETCH(int, midi);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Pitch(midi).nameWithOctave(name), expected);
}

void TestTheory::melodyKeyRoundTrip() {
    // A position adds seven semitones, and 7 shares no factor with 12, so the twelve positions
    // reach twelve different melody keys. Only that lets withMelodyKey() recover the position.
    for (int key = 0; key < 12; ++key) {
        for (int position = 1; position <= 12; ++position) {
            const KeySelection selection(key, position);
            const int melody = selection.melodyKey();
            QVERIFY(melody >= 0 && melody < 12);
            // Starting from position 5 makes the result come from the melody key, not from the
            // position already held.
            QCOMPARE(KeySelection(key, 5).withMelodyKey(melody).position(), position);
            QCOMPARE(selection.withMelodyKey(melody), selection);
        }
    }
}

void TestTheory::melodyKeyExamples() {
    // The melody key is (harp key + 7 × (position - 1)) mod 12: position 12 on key 0 gives 77 mod
    // 12 = 5, and position 2 on key 9 gives 16 mod 12 = 4.
    QCOMPARE(KeySelection(0, 2).melodyKey(), 7);
    QCOMPARE(KeySelection(0, 3).melodyKey(), 2);
    QCOMPARE(KeySelection(0, 12).melodyKey(), 5);
    QCOMPARE(KeySelection(9, 2).melodyKey(), 4);
    QCOMPARE(KeySelection(0, 1).withMelodyKey(7).position(), 2);
    QCOMPARE(KeySelection(0, 1).withMelodyKey(5).position(), 12);
    QCOMPARE(KeySelection(0, 4).withMelodyKey(0).position(), 1);
    // The harp key moves the melody key along; the position stays.
    QCOMPARE(KeySelection(0, 2).withHarpKey(9), KeySelection(9, 2));
    QCOMPARE(KeySelection(0, 2).withPosition(3), KeySelection(0, 3));
}

void TestTheory::scaleTable() {
    const auto& defs = scaleDefinitions();
    QCOMPARE(defs.size(), 17);
    // The checks by index pin the order of the table too: a scale inserted ahead of these moves
    // them.
    QCOMPARE(scaleName(defs[14], russian), QString::fromUtf8("Цыганский · минор ♯4"));
    QCOMPARE(defs[16].id, QStringLiteral("chromatic"));
    QStringList blues;
    for (const ScaleDegree& d : defs[2].degrees) {
        blues.append(d.label());
    }
    QCOMPARE(blues, QString::fromUtf8("1 ♭3 4 ♭5 5 ♭7").split(' '));
    // No scale holds two degrees of the same pitch class.
    for (const ScaleDefinition& def : defs) {
        QSet<int> classes;
        for (const ScaleTone& tone : def.tones(0)) {
            classes.insert(tone.pitchClass());
        }
        QCOMPARE(classes.size(), def.degrees.size());
    }
    // The octave keeps its number 8 instead of wrapping to 1, and a double flat repeats the sign.
    QCOMPARE(ScaleDegree({8, 0}).label(), QStringLiteral("8"));
    QCOMPARE(ScaleDegree({3, -2}).label(), QString::fromUtf8("♭♭3"));
}

void TestTheory::spelling_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("expected");
    // In these seven-note scales each letter appears once, so the degree decides the letter and
    // accidentals make up the pitch. The sixth of Db minor has pitch class 1 + 8 = 9 but must be a
    // B, which is 11, hence Bbb.
    QTest::newRow("D major") << "major" << 2 << "D E F# G A B C#";
    QTest::newRow("F major") << "major" << 5 << "F G A Bb C D E";
    QTest::newRow("F# major") << "major" << 6 << "F# G# A# B C# D# E#";
    QTest::newRow("Db minor") << "minor" << 1 << "Db Eb Fb Gb Ab Bbb Cb";
    QTest::newRow("Ab minor") << "minor" << 8 << "Ab Bb Cb Db Eb Fb Gb";
    QTest::newRow("F# locrian") << "locrian" << 6 << "F# G A B C D E";
    // -10 wraps to 2 modulo 12, so this is D major again.
    QTest::newRow("negative root") << "major" << -10 << "D E F# G A B C#";
}

void TestTheory::spelling() {
    QFETCH(QString, scale);
    QFETCH(int, root);
    QFETCH(QString, expected);
    QCOMPARE(names(tonesOf(scale.toUtf8().constData(), root)).join(' '), expected);
}

void TestTheory::roles() {
    const QList<ScaleTone> blues = tonesOf("blues", 0);
    QList<TonalRole> roles;
    for (const ScaleTone& tone : blues) {
        roles.append(tone.role());
    }
    // 1 b3 4 b5 5 b7: the flat fifth is not the dominant.
    QCOMPARE(roles, (QList<TonalRole>{TonalRole::tonic, TonalRole::other, TonalRole::subdominant,
                                      TonalRole::other, TonalRole::dominant, TonalRole::other}));
    // Both tones share the first value, so the role comes from the degree: 8 is a tonic like 1,
    // while a raised 4 is no subdominant.
    QCOMPARE((ScaleTone{0, {8, 0}}.role()), TonalRole::tonic);
    QCOMPARE((ScaleTone{0, {4, 1}}.role()), TonalRole::other);
}

void TestTheory::pitchNames_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("root");
    QTest::addColumn<int>("midi");
    QTest::addColumn<QString>("expected");
    QTest::newRow("D major F#") << "major" << 2 << 66 << "F#";
    // A note outside the scale leans the way of the scale's own accidentals: D major has sharps,
    // so D#; F major has a flat, so Gb; C major has neither, and the tie goes to the flat.
    QTest::newRow("D major Eb -> sharp") << "major" << 2 << 63 << "D#";
    QTest::newRow("F major F# -> flat") << "major" << 5 << 66 << "Gb";
    QTest::newRow("C major tie -> flat") << "major" << 0 << 61 << "Db";
    QTest::newRow("Db minor scale tone") << "minor" << 1 << 64 << "Fb";
}

void TestTheory::pitchNames() {
    QFETCH(QString, scale);
    QFETCH(int, root);
    QFETCH(int, midi);
    QFETCH(QString, expected);
    QCOMPARE(scalePitchName(Pitch(midi), tonesOf(scale.toUtf8().constData(), root)), expected);
}

void TestTheory::degreeLabels_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("root");
    QTest::addColumn<int>("midi");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C major C#") << "major" << 0 << 61 << "♭2";
    QTest::newRow("C major Eb") << "major" << 0 << 63 << "♭3";
    QTest::newRow("C major F#") << "major" << 0 << 66 << "♭5";
    QTest::newRow("C major Ab") << "major" << 0 << 68 << "♭6";
    QTest::newRow("C major Bb") << "major" << 0 << 70 << "♭7";
    QTest::newRow("C major E") << "major" << 0 << 64 << "3";
    // Three semitones above the root, like Eb in C major, yet not ♭3: D major leans to sharps, so
    // the note is E#, a raised second degree.
    QTest::newRow("D major F natural") << "major" << 2 << 65 << "♯2";
    QTest::newRow("D major F#") << "major" << 2 << 66 << "3";
    QTest::newRow("F major F#") << "major" << 5 << 66 << "♭2";
    QTest::newRow("C blues Gb") << "blues" << 0 << 66 << "♭5";
}

void TestTheory::degreeLabels() {
    QFETCH(QString, scale);
    QFETCH(int, root);
    QFETCH(int, midi);
    QFETCH(QString, expected);
    QCOMPARE(scaleDegreeLabel(Pitch(midi), tonesOf(scale.toUtf8().constData(), root), root),
             expected);
}

// No test here needs an application object. The moc include must follow because the Q_OBJECT class
// is defined in this source file.
QTEST_APPLESS_MAIN(TestTheory)
#include "test_theory.moc"
