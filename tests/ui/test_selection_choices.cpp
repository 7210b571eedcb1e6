// The item lists of the selection controls and what each choice makes of the settings.
#include "ui/selection/selection_choices.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"

#include <QtTest>

using namespace reedwise;

// Lets the field column of choices_data and its QFETCH carry the enum inside a QVariant. The macro
// specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(reedwise::SelectionField)

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Turns a menu into plain strings, so that one comparison covers the texts, their order and the
// dividers: "Locrian" with a divider below it becomes "Locrian --", without one it stays
// "Locrian".
QStringList textsOf(const QList<DropdownItem>& items) {
    QStringList texts;
    for (const DropdownItem& item : items) {
        texts.append(item.text + (item.dividerBelow ? QStringLiteral(" --") : QString()));
    }
    return texts;
}

} // namespace

// Qt Test calls a slot ending in _data first and then its partner once for each row. The slots
// here call the list-building functions and chosenSettings directly and compare what they return,
// without any widget.
class TestSelectionChoices : public QObject {
    Q_OBJECT
private slots:
    void tuningMenu_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts");
        // The names both languages share, in alphabetical order. Richter goes before them and the
        // two Solo tunings after them, so both rows expect 1 + 13 + 2 = 16 items.
        const QStringList middle{"Country",
                                 "Diminished",
                                 "Dorian",
                                 "Harmonic Minor",
                                 "Melodic Maker",
                                 "Natural Minor",
                                 "Paddy Richter",
                                 "Pentaharp",
                                 "Pop Tuning",
                                 "Power-Bender",
                                 "Power-Bender (Lucky 13)",
                                 "Power-Draw",
                                 "Power-Draw (Lucky 13)"};
        QTest::newRow("ru") << russian
                            << QStringList{"Richter · блюзовый"} + middle +
                                   QStringList{"Solo · 10 отверстий",
                                               "Solo · 12 отверстий, без слайдера"};
        QTest::newRow("en") << english
                            << QStringList{"Richter · blues"} + middle +
                                   QStringList{"Solo · 10 holes", "Solo · 12 holes, no slider"};
    }
    void tuningMenu() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        const DropdownChoices choices = tuningChoices(locale);
        QCOMPARE(textsOf(choices.items), texts);
        QCOMPARE(choices.items.first().value, 0);
        // Values are indices into the tuning table, each once.
        QSet<int> values;
        for (const DropdownItem& item : choices.items) {
            // item.value, not the place in the menu, picks the table entry, so text and value must
            // name the same tuning even where menu and table are ordered differently.
            QCOMPARE(item.text, tuningName(harpTunings()[item.value], locale));
            values.insert(item.value);
        }
        // The set drops a repeated value, so equal sizes mean that no tuning of the table is
        // missing from the menu.
        QCOMPARE(values.size(), harpTunings().size());
    }

    // The closed tuning button, in either language.
    void tuningShortLabels_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("ru") << russian;
        QTest::newRow("en") << english;
    }
    void tuningShortLabels() {
        QFETCH(QLocale, locale);
        const DropdownChoices choices = tuningChoices(locale);
        // The labels run parallel to the items: label i belongs to item i. The sizes are compared
        // first because the loop below uses one index for both lists.
        QCOMPARE(choices.selectedLabels.size(), choices.items.size());
        QCOMPARE(choices.selectedLabels.first(), QStringLiteral("Richter"));
        QCOMPARE(choices.selectedLabels.last(), QStringLiteral("Solo (12)"));
        QCOMPARE(choices.selectedLabels.at(choices.selectedLabels.size() - 2),
                 QStringLiteral("Solo (10)"));
        // The first item and the last two have shortened labels, checked above. With 16 items i
        // runs from 1 to 13, and there the label is the table's plain name.
        for (int i = 1; i < choices.items.size() - 2; ++i) {
            QCOMPARE(choices.selectedLabels[i],
                     harpTunings()[choices.items[i].value].displayName());
        }
    }

    void scaleMenu_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts");
        // The seven modes and the two blues scales keep their order in both languages. The group
        // below the second divider is sorted by the translated name, so the chromatic scale is
        // 16th in Russian and 10th in English.
        QTest::newRow("ru") << russian
                            << QStringList{"Ионийский · мажор",
                                           "Дорийский",
                                           "Фригийский",
                                           "Лидийский",
                                           "Миксолидийский",
                                           "Эолийский · натуральный минор",
                                           "Локрийский --",
                                           "Мажорный блюз",
                                           "Минорный блюз --",
                                           "Гармонический мажор",
                                           "Гармонический минор",
                                           "Мажорная пентатоника",
                                           "Мелодический минор · джазовый",
                                           "Минорная пентатоника",
                                           "Персидский",
                                           "Хроматический",
                                           "Цыганский · минор ♯4"};
        QTest::newRow("en")
            << english
            << QStringList{"Ionian · major",   "Dorian",           "Phrygian",
                           "Lydian",           "Mixolydian",       "Aeolian · natural minor",
                           "Locrian --",       "Major blues",      "Minor blues --",
                           "Chromatic",        "Gypsy · minor ♯4", "Harmonic major",
                           "Harmonic minor",   "Major pentatonic", "Melodic minor · jazz",
                           "Minor pentatonic", "Persian"};
    }
    void scaleMenu() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        const QList<DropdownItem> items = scaleItems(locale);
        QCOMPARE(textsOf(items), texts);
        for (const DropdownItem& item : items) {
            QCOMPARE(item.text, scaleName(scaleDefinitions()[item.value], locale));
            QVERIFY(item.singleLine);
        }
    }

    void positionItemsFollowTheHarpKey_data() {
        QTest::addColumn<int>("harpKey");
        QTest::addColumn<QStringList>("texts");
        // Each position lies a fifth, 7 semitones, above the one before, modulo 12. On a C harp
        // (0) position 3 is 14 mod 12 = 2, D; on an A harp (9) position 2 is 16 mod 12 = 4, E.
        QTest::newRow("C") << 0 << QStringList{"1 (C)",  "2 (G)",   "3 (D)",   "4 (A)",
                                               "5 (E)",  "6 (B)",   "7 (F#)",  "8 (Db)",
                                               "9 (Ab)", "10 (Eb)", "11 (Bb)", "12 (F)"};
        QTest::newRow("A") << 9 << QStringList{"1 (A)",  "2 (E)",  "3 (B)",  "4 (F#)",
                                               "5 (Db)", "6 (Ab)", "7 (Eb)", "8 (Bb)",
                                               "9 (F)",  "10 (C)", "11 (G)", "12 (D)"};
    }
    void positionItemsFollowTheHarpKey() {
        QFETCH(int, harpKey);
        QFETCH(QStringList, texts);
        const DropdownChoices choices = positionChoices(harpKey);
        QCOMPARE(textsOf(choices.items), texts);
        // The closed field shows the number alone, whatever the harp key. The list stands in
        // parentheses because the macro would take the commas inside the braces for separators of
        // its arguments.
        QCOMPARE(choices.selectedLabels,
                 (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(choices.items[i].value, i + 1);
        }
    }

    // Harp key, position and tonic are bound by tonic = (harp key + 7 * (position - 1)) mod 12.
    // The rows show which one gives way: a chosen tonic moves the position, a chosen harp key or
    // position moves the tonic.
    void choices_data() {
        QTest::addColumn<int>("harpKey");
        QTest::addColumn<int>("position");
        QTest::addColumn<SelectionField>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("newHarpKey");
        QTest::addColumn<int>("newPosition");
        QTest::addColumn<int>("newMelodyKey");
        QTest::newRow("C, 2nd, tonic D gives 3rd")
            << 0 << 2 << SelectionField::melodyKey << 2 << 0 << 3 << 2;
        QTest::newRow("2nd, harp to G gives tonic D")
            << 0 << 2 << SelectionField::harpKey << 7 << 7 << 2 << 2;
        QTest::newRow("G, position 3 gives tonic A")
            << 7 << 1 << SelectionField::position << 3 << 7 << 3 << 9;
        QTest::newRow("A, tonic E gives 2nd")
            << 9 << 1 << SelectionField::melodyKey << 4 << 9 << 2 << 4;
        // From G (7) down to C (0) the difference is negative and has to wrap: position 12 fits,
        // as 7 + 7 * 11 = 84 and 84 mod 12 = 0.
        QTest::newRow("tonic below the harp key")
            << 7 << 1 << SelectionField::melodyKey << 0 << 7 << 12 << 0;
        QTest::newRow("the same harp key again")
            << 0 << 2 << SelectionField::harpKey << 0 << 0 << 2 << 7;
    }
    void choices() {
        QFETCH(int, harpKey);
        QFETCH(int, position);
        QFETCH(SelectionField, field);
        QFETCH(int, value);
        QFETCH(int, newHarpKey);
        QFETCH(int, newPosition);
        QFETCH(int, newMelodyKey);
        // Scale index 3 is a marker: the last comparison shows that choosing a key or position
        // leaves the scale as it was.
        const AppSettings before =
            AppSettings().copyWith({.keys = KeySelection(harpKey, position), .scaleIndex = 3});
        const AppSettings after = chosenSettings(before, field, value);
        QCOMPARE(after.keys().harpKey(), newHarpKey);
        QCOMPARE(after.keys().position(), newPosition);
        QCOMPARE(after.keys().melodyKey(), newMelodyKey);
        QCOMPARE(after.scaleIndex(), 3);
    }

    // Whole settings objects are compared, so a choice that altered a second field would fail
    // here.
    void otherFieldsChangeOnlyThemselves() {
        const AppSettings before = AppSettings().copyWith({.keys = KeySelection(4, 5)});
        QCOMPARE(chosenSettings(before, SelectionField::tuning, 7),
                 before.copyWith({.tuningIndex = 7}));
        QCOMPARE(chosenSettings(before, SelectionField::scale, 16),
                 before.copyWith({.scaleIndex = 16}));
        QCOMPARE(chosenSettings(before, SelectionField::slider, 1),
                 before.copyWith({.slider = true}));
        // Value 0 switches the slider off again. The result equals before only because the slider
        // is off by default.
        QCOMPARE(chosenSettings(before.copyWith({.slider = true}), SelectionField::slider, 0),
                 before);
    }

    // The width is 360 times the text scale, but at most the window width less 16. At 376 both
    // limits meet (376 - 16 = 360); at scale 2 in a 600 window, 584 wins over 720.
    void tuningMenuWidth_data() {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("wide window") << 1.0 << 1200 << 360;
        QTest::newRow("just wide enough") << 1.0 << 376 << 360;
        QTest::newRow("narrow window") << 1.0 << 300 << 284;
        QTest::newRow("large text") << 2.0 << 1200 << 720;
        QTest::newRow("large text, narrow window") << 2.0 << 600 << 584;
    }
    void tuningMenuWidth() {
        QFETCH(double, textScale);
        QFETCH(int, windowWidth);
        QFETCH(int, width);
        // The qualified name is needed: inside the class the slot of the same name hides the
        // function.
        QCOMPARE(reedwise::tuningMenuWidth(textScale, windowWidth), width);
    }
};

QTEST_MAIN(TestSelectionChoices)
#include "test_selection_choices.moc"
