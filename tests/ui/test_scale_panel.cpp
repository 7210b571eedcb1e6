// The scale panel as a passive widget: cards, their colours, labels and accessible buttons,
// the play buttons, and the pure playback rules beside them.
#include "presentation/diagram_input.h"
#include "presentation/palette.h"
#include "ui/scale/scale_card_strip.h"
#include "ui/scale/scale_panel.h"
#include "ui/scale/scale_play_button.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

using namespace std::chrono_literals;
using namespace reedwise;

// Feeds the scale panel plain input values and checks what comes back: cards, accessible names,
// painted pixels and recorded callbacks. inputOf turns a scale id, a melody key and a root into a
// ScalePanelInput, and Panel shows a ScalePanel built from it in a window, logging played pitches
// and toggled directions. Later changes go in through setInput, after which the same panel is read
// again. The remaining slots call the free functions for cards, metrics, beat length, playback
// root and playback pitches directly, without a window.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Gives the position in scaleDefinitions(), or -1 for an unknown id. notesOf uses the result as an
// index without looking at it, so the ids passed in must exist.
int indexOfScale(const char* id) {
    for (int i = 0; i < scaleDefinitions().size(); ++i) {
        if (scaleDefinitions()[i].id == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

// Appends the tonic once more as degree 8, unaltered, so a scale of n notes gives n + 1 cards: the
// seven notes of "major" become eight, with indexes 0 to 7.
QList<ScaleTone> notesOf(const char* id, int melodyKey) {
    QList<ScaleTone> notes = scaleDefinitions()[indexOfScale(id)].tones(melodyKey);
    notes.append(ScaleTone{melodyKey, ScaleDegree{8, 0}});
    return notes;
}

// The root is expected to be a pitch of the melody key. The defaults pair key 0 with 60 (middle
// C), and the minor cases pair key 9 with 57, since 57 mod 12 is 9.
ScalePanelInput inputOf(const char* id, int melodyKey = 0, Pitch root = Pitch(60)) {
    ScalePanelInput input;
    input.scaleNotes = notesOf(id, melodyKey);
    input.root = root;
    return input;
}

// The callbacks capture this and append to the lists below, so the object has to stay where it was
// constructed while its panel is alive.
struct Panel {
    explicit Panel(ScalePanelInput input, int width = 600) {
        panel = new ScalePanel(
            std::move(input),
            ScalePanelActions{[this](Pitch p) { played.append(p.midi()); },
                              [this](ScalePlaybackDirection d) { toggled.append(d); }},
            &window);
        window.resize(width, 60);
        // No layout manages the panel, so its size is set by hand. The width decides how the row
        // is fitted, and the height is the panel's own hint.
        panel->setGeometry(0, 0, width, panel->sizeHint().height());
        window.show();
    }
    ScaleCardStrip* strip() const { return panel->cards(); }
    // The cards are reached as accessible children of the strip, by the same index as in cards()
    // and cardRect().
    QAccessibleInterface* card(int index) const {
        return QAccessible::queryAccessibleInterface(strip())->child(index);
    }

    QWidget window;
    ScalePanel* panel = nullptr;
    // MIDI numbers in the order the cards were played. Tests compare the whole list, so an extra
    // or a missing note shows up.
    QList<int> played;
    QList<ScalePlaybackDirection> toggled;
};

} // namespace

// Qt Test runs the private slots, and calls a slot ending in _data before its namesake, which then
// runs once per row. The names given to QFETCH must match the column names.
class TestScalePanel : public QObject {
    Q_OBJECT
private slots:
    // Runs before the other slots; if the fonts fail to load, Qt Test skips the test functions
    // instead of running them with other text sizes.
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void oneCardPerNoteAndTheOctave_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QStringList>("labels");
        // Counts include the closing octave: 7 + 1, 5 + 1 and 12 + 1. That is why each label list
        // starts and ends with C.
        QTest::newRow("major") << "major" << 8
                               << QStringList{"C", "D", "E", "F", "G", "A", "B", "C"};
        QTest::newRow("pentatonic")
            << "major-pentatonic" << 6 << QStringList{"C", "D", "E", "G", "A", "C"};
        QTest::newRow("chromatic")
            << "chromatic" << 13
            << QStringList{"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B", "C"};
    }
    void oneCardPerNoteAndTheOctave() {
        QFETCH(QString, scale);
        QFETCH(int, cards);
        QFETCH(QStringList, labels);
        Panel p(inputOf(qPrintable(scale)));
        QCOMPARE(p.strip()->cards().size(), cards);
        QCOMPARE(QAccessible::queryAccessibleInterface(p.strip())->childCount(), cards);
        QStringList shown;
        for (const ScaleCard& card : p.strip()->cards()) {
            shown.append(card.label);
        }
        QCOMPARE(shown, labels);
        // Every card inside the panel, buttons at both ends.
        const ScalePanelMetrics& m = p.panel->metrics();
        // Card widths can be fractional, so half a pixel of rounding is allowed.
        QVERIFY(m.rowWidth <= p.panel->width() + 0.5);
        QVERIFY(p.panel->button(ScalePlaybackDirection::descending)->geometry().right() <
                p.strip()->geometry().left());
        QVERIFY(p.panel->button(ScalePlaybackDirection::ascending)->geometry().left() >
                p.strip()->geometry().right());
    }

    void degreesOnLabelTheOctaveEight() {
        // A minor from A3: the key is 9 and the root 57. With numbers on, labels show degrees, and
        // the third, sixth and seventh carry flats.
        ScalePanelInput input = inputOf("minor", 9, Pitch(57));
        input.numbers = true;
        Panel p(input);
        QStringList labels;
        QStringList keys;
        for (const ScaleCard& card : p.strip()->cards()) {
            labels.append(card.label);
            keys.append(card.key);
        }
        QCOMPARE(labels, (QStringList{"1", "2", "♭3", "4", "5", "♭6", "♭7", "8"}));
        // The key comes from the degree, so the closing tonic is told apart from the first card
        // although both have the same pitch class.
        QCOMPARE(keys.last(), QStringLiteral("scale-tone-8"));
        QCOMPARE(keys.at(2), QStringLiteral("scale-tone-♭3"));
    }

    void accessibleCardsAreButtonsThatPlay() {
        Panel p(inputOf("minor", 9, Pitch(57)));
        QAccessibleInterface* first = p.card(0);
        QVERIFY(first);
        QCOMPARE(first->role(), QAccessible::Button);
        // The pitch in the name is the root plus the note's distance: 57 is A3, 57 + 3 = 60 is C4,
        // 57 + 5 = 62 is D4 and 57 + 12 = 69 is A4. The last word follows the degree, with 1 and 8
        // sharing the tonic's. Without a locale in the input the texts are Russian.
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("A3, ступень 1, Тоника · T"));
        QCOMPARE(p.card(2)->text(QAccessible::Name), QStringLiteral("C4, ступень ♭3, Нота лада"));
        QCOMPARE(p.card(3)->text(QAccessible::Name),
                 QStringLiteral("D4, ступень 4, Субдоминанта · S"));
        QCOMPARE(p.card(7)->text(QAccessible::Name), QStringLiteral("A4, ступень 8, Тоника · T"));
        QCOMPARE(first->parent()->object(), p.strip());
        QCOMPARE(QAccessible::queryAccessibleInterface(p.strip())->indexOfChild(p.card(4)), 4);
        // Pressing through the accessibility interface must reach the same play callback as a tap.
        // Card 4 is the fifth, 57 + 7 = 64.
        p.card(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(p.played, QList<int>{64});
        // English.
        ScalePanelInput english = inputOf("minor", 9, Pitch(57));
        english.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        p.panel->setInput(english);
        // The card is queried again after setInput rather than kept from before, so the check
        // doesn't depend on an old interface pointer.
        QCOMPARE(p.card(4)->text(QAccessible::Name), QStringLiteral("E4, degree 5, Dominant · D"));
    }

    // A tap plays on release over the same card; moving off cancels it.
    void tapPlaysOnRelease() {
        Panel p(inputOf("major"));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // cardRect is in the strip's own coordinates, which is what the mouse events sent to the
        // strip need. Card 1 is D, 60 + 2 = 62.
        const QPoint second = p.strip()->cardRect(1).center().toPoint();
        QTest::mousePress(p.strip(), Qt::LeftButton, {}, second);
        QVERIFY(p.played.isEmpty());
        QTest::mouseRelease(p.strip(), Qt::LeftButton, {}, second);
        QCOMPARE(p.played, QList<int>{62});
        QTest::mousePress(p.strip(), Qt::LeftButton, {}, second);
        // Pressed on card 1 and released on card 3: neither may sound, so the list still holds
        // only the first tap.
        QTest::mouseRelease(p.strip(), Qt::LeftButton, {},
                            p.strip()->cardRect(3).center().toPoint());
        QCOMPARE(p.played, QList<int>{62});
    }

    // The strip is one Tab stop, entered at its first card; the arrows, Home and End walk the
    // cards, and Space or Enter plays the focused one.
    void keyboardWalksAndPlaysTheCards() {
        Panel p(inputOf("major"));
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // Starts one stop before the strip, so that a real Tab press brings the focus in and the
        // entry at card 0 is tested too.
        p.panel->button(ScalePlaybackDirection::descending)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.strip());
        QCOMPARE(p.strip()->focusedCard(), 0);
        QCOMPARE(QAccessible::queryAccessibleInterface(p.strip())->text(QAccessible::Name),
                 QStringLiteral("Ноты лада"));
        QTest::keyClick(p.strip(), Qt::Key_Right);
        QTest::keyClick(p.strip(), Qt::Key_Right);
        QCOMPARE(p.strip()->focusedCard(), 2);
        QTest::keyClick(p.strip(), Qt::Key_Space);
        QTest::keyClick(p.strip(), Qt::Key_Return);
        // Space and Enter each play card 2 once: E, 60 + 4 = 64.
        QCOMPARE(p.played, (QList<int>{64, 64}));
        QVERIFY(p.card(2)->state().focused);
        // The ring is drawn around the focused card.
        const QImage image = p.strip()->grab().toImage();
        const QRectF third = p.strip()->cardRect(2);
        // Samples one pixel below the card's top edge at its centre line, where the ring runs and
        // the label doesn't reach.
        QCOMPARE(image.pixel(int(third.center().x()), int(third.top()) + 1), palette::ink);
        QTest::keyClick(p.strip(), Qt::Key_End);
        QCOMPARE(p.strip()->focusedCard(), 7);
        QTest::keyClick(p.strip(), Qt::Key_Right); // the last card stays
        QCOMPARE(p.strip()->focusedCard(), 7);
        QTest::keyClick(p.strip(), Qt::Key_Home);
        QCOMPARE(p.strip()->focusedCard(), 0);
        // Moves off card 0 first; otherwise the final check for card 0 would pass even if the
        // strip remembered its old position.
        QTest::keyClick(p.strip(), Qt::Key_Right);
        // One Tab leaves the strip, wherever its focus is; coming back, it starts again at
        // the first card.
        QTest::keyClick(p.strip(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.panel->button(ScalePlaybackDirection::ascending));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), p.strip());
        QCOMPARE(p.strip()->focusedCard(), 0);
    }

    // Tonic cards light for their exact pitch only; the others for their pitch class.
    void highlightRule_data() {
        // An empty optional stands for no highlight. The column type is the one registered with
        // Q_DECLARE_METATYPE above.
        QTest::addColumn<std::optional<int>>("midi");
        QTest::addColumn<QList<int>>("lit");
        QTest::newRow("none") << std::optional<int>() << QList<int>{};
        QTest::newRow("lower tonic") << std::optional<int>(60) << QList<int>{0};
        QTest::newRow("upper tonic") << std::optional<int>(72) << QList<int>{7};
        // 84 is a C, but the tonic cards stand for exactly 60 and 72, so neither lights. By
        // contrast 88 is 64 + 24, still an E, and lights card 2.
        QTest::newRow("tonic in another octave") << std::optional<int>(84) << QList<int>{};
        QTest::newRow("E in the card octave") << std::optional<int>(64) << QList<int>{2};
        QTest::newRow("E two octaves up") << std::optional<int>(88) << QList<int>{2};
        QTest::newRow("outside the scale") << std::optional<int>(61) << QList<int>{};
    }
    void highlightRule() {
        QFETCH(std::optional<int>, midi);
        QFETCH(QList<int>, lit);
        ScalePanelInput input = inputOf("major");
        input.highlightMidi = midi;
        QList<int> shown;
        const QList<ScaleCard> cards = scaleCards(input);
        for (int i = 0; i < cards.size(); ++i) {
            if (cards[i].highlighted) {
                shown.append(i);
            }
        }
        QCOMPARE(shown, lit);
    }

    // Role colours, and the ink at 0.18 over a lit card once its 200 ms have passed.
    void cardFillsByRole() {
        ScalePanelInput input = inputOf("major");
        Panel p(input);
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // Grabs the strip afresh on each call, so a running fade is seen as it progresses. The
        // sample lies two pixels in from the left edge at mid-height, beside the centred label.
        const auto fillAt = [&](int index) {
            const QImage image = p.strip()->grab().toImage();
            const QRectF box = p.strip()->cardRect(index);
            return image.pixel(int(box.left()) + 2, int(box.center().y()));
        };
        QCOMPARE(fillAt(0), palette::tonicFill);
        QCOMPARE(fillAt(3), palette::subdominantFill);
        QCOMPARE(fillAt(4), palette::dominantFill);
        QCOMPARE(fillAt(1), palette::otherToneFill);
        QCOMPARE(fillAt(7), palette::tonicFill);
        // 67 is 60 + 7, the fifth, so only card 4 should change.
        input.highlightMidi = 67;
        p.panel->setInput(input);
        const QColor base = QColor::fromRgba(palette::dominantFill);
        const QColor ink = QColor::fromRgba(palette::ink);
        // Mixes 82 parts of the fill with 18 of ink per channel. Integer division drops the
        // fraction: a base of 200 and an ink of 20 give 16760 / 100 = 167. The comparison below
        // therefore allows a difference of 1.
        const QColor lit((base.red() * 82 + ink.red() * 18) / 100,
                         (base.green() * 82 + ink.green() * 18) / 100,
                         (base.blue() * 82 + ink.blue() * 18) / 100);
        // Polls until the fade has reached its end colour; a single check right after setInput
        // could catch it halfway.
        QTRY_VERIFY(qAbs(QColor(fillAt(4)).red() - lit.red()) <= 1 &&
                    qAbs(QColor(fillAt(4)).green() - lit.green()) <= 1 &&
                    qAbs(QColor(fillAt(4)).blue() - lit.blue()) <= 1);
        // The neighbouring card must keep its plain fill, so the highlight doesn't spread.
        QCOMPARE(fillAt(3), palette::subdominantFill);
    }

    void playButtonsAnnounceAndToggle() {
        ScalePanelInput input = inputOf("major");
        Panel p(input);
        ScalePlayButton* down = p.panel->button(ScalePlaybackDirection::descending);
        ScalePlayButton* up = p.panel->button(ScalePlaybackDirection::ascending);
        QCOMPARE(down->objectName(), QStringLiteral("play-scale-reverse"));
        QCOMPARE(up->objectName(), QStringLiteral("play-scale"));
        const auto name = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(name(down), QStringLiteral("Проиграть лад сверху вниз"));
        QCOMPARE(name(up), QStringLiteral("Проиграть лад снизу вверх"));
        // One button is clicked and the other gets the Return key, so both ways of activating are
        // covered, and the log order shows which direction each one reports.
        up->click();
        QTest::keyClick(down, Qt::Key_Return);
        QCOMPARE(p.toggled, (QList<ScalePlaybackDirection>{ScalePlaybackDirection::ascending,
                                                           ScalePlaybackDirection::descending}));
        // The callbacks here only record, so the running direction is handed in through the input.
        // Only the button of that direction turns into a stop button; the other keeps its play
        // name.
        input.scaleDirection = ScalePlaybackDirection::ascending;
        p.panel->setInput(input);
        QCOMPARE(name(up), QStringLiteral("Остановить лад"));
        QCOMPARE(name(down), QStringLiteral("Проиграть лад сверху вниз"));
        QVERIFY(up->running());
        input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        p.panel->setInput(input);
        QCOMPARE(name(up), QStringLiteral("Stop scale"));
        QCOMPARE(name(down), QStringLiteral("Play scale descending"));
    }

    void metricsFollowTheOfferedWidth_data() {
        QTest::addColumn<int>("cards");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("buttonWidth");
        QTest::addColumn<double>("cardWidth");
        // Eight cards of 36, two buttons of 36 and nine gaps of 4 need 396, well under 700, so the
        // cards stay at 36 instead of stretching.
        QTest::newRow("wide") << 8 << 700.0 << 1.0 << 4.0 << 36.0 << 36.0;
        // 13 cards and 2 buttons make 14 gaps. What is left, 300 - 2 * 20 - 14 * 3 = 218, is
        // shared by 13 cards, about 16.8 each.
        QTest::newRow("narrow, chromatic")
            << 13 << 300.0 << 1.0 << 3.0 << 20.0 << (300 - 40 - 14 * 3) / 13.0;
        // Text scale doubles the card width but not the buttons: 8 * 72 + 72 + 36 = 684 still fits
        // in 700. At 400 it doesn't, and the cards shrink to (400 - 72 - 36) / 8 = 36.5.
        QTest::newRow("large text") << 8 << 700.0 << 2.0 << 4.0 << 36.0 << 72.0;
        QTest::newRow("large text, narrow")
            << 8 << 400.0 << 2.0 << 4.0 << 36.0 << (400 - 72 - 36) / 8.0;
    }
    void metricsFollowTheOfferedWidth() {
        QFETCH(int, cards);
        QFETCH(double, width);
        QFETCH(double, textScale);
        QFETCH(double, spacing);
        QFETCH(double, buttonWidth);
        QFETCH(double, cardWidth);
        const ScalePanelMetrics m = scalePanelMetrics(cards, width, textScale);
        QCOMPARE(m.spacing, spacing);
        QCOMPARE(m.buttonWidth, buttonWidth);
        QCOMPARE(m.cardWidth, cardWidth);
        // The height follows the text scale alone, also where the width forces narrower cards.
        QCOMPARE(m.height, 36.0 * textScale);
    }

    void beats_data() {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("beat");
        // A beat is 60000 ms divided by the tempo, to the nearest millisecond: 60000 / 90 = 666.7
        // gives 667 and 60000 / 112 = 535.7 gives 536, while 160 divides evenly into 375.
        QTest::newRow("90") << 90 << 667;
        QTest::newRow("40") << 40 << 1500;
        QTest::newRow("120") << 120 << 500;
        QTest::newRow("200") << 200 << 300;
        QTest::newRow("160, a half rounds up") << 160 << 375;
        QTest::newRow("48, 1250") << 48 << 1250;
        QTest::newRow("112, 535.7") << 112 << 536;
    }
    void beats() {
        QFETCH(int, tempo);
        QFETCH(int, beat);
        QCOMPARE(scaleBeat(tempo), std::chrono::milliseconds(beat));
    }

    // The lowest visible tonic: A on a C harp is first a two-step bend on hole 3, next the
    // hole 6 draw; the Bendometer shows every cell.
    void playbackRoot_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("bends");
        QTest::addColumn<bool>("bendometerOpen");
        QTest::addColumn<int>("root");
        QTest::newRow("1st: hole 1 blow") << 1 << true << false << 60;
        QTest::newRow("4th, bends on") << 4 << true << false << 69;
        QTest::newRow("4th, bends off") << 4 << false << false << 81;
        // The open Bendometer outweighs the bends switch: bends are off, yet the root is 69 again
        // and not the 81 of the row above.
        QTest::newRow("4th, bends off, Bendometer") << 4 << false << true << 69;
    }
    void playbackRoot() {
        QFETCH(int, position);
        QFETCH(bool, bends);
        QFETCH(bool, bendometerOpen);
        QFETCH(int, root);
        DiagramInput view;
        view.keys = KeySelection(0, position);
        view.tones = scaleDefinitions()[0].tones(view.keys.melodyKey());
        // The diagram is built from the same tones as the view and for harp key 0, matching the
        // KeySelection, so that the tonic searched for and the cells shown belong together.
        view.diagram.emplace(0, HarpRegister::standard, false, view.tones, harpTunings()[0]);
        view.bends = bends;
        view.bendometerOpen = bendometerOpen;
        QCOMPARE(scalePlaybackRoot(view).midi(), root);
    }

    // Without a visible tonic the melody key from middle C up.
    void playbackRootFallsBackToTheMelodyKey() {
        DiagramInput view;
        view.keys = KeySelection(0, 7); // F#
        view.tones = scaleDefinitions()[0].tones(view.keys.melodyKey());
        view.diagram.emplace(0, HarpRegister::standard, false, view.tones, harpTunings()[0]);
        // Bends and overbends are both off, which leaves no F# cell to find. The fallback is then
        // 60 + 6 = 66.
        view.bends = false;
        view.overbends = false;
        QCOMPARE(scalePlaybackRoot(view).midi(), 66);
        // Having no diagram at all takes the same fallback. view.tones still holds the notes of
        // the previous key, so the result comes from view.keys: second position on a C harp is G,
        // 60 + 7 = 67.
        view.diagram.reset();
        view.keys = KeySelection(0, 2);
        QCOMPARE(scalePlaybackRoot(view).midi(), 67);
    }

    void playbackPitches() {
        // The five notes and the octave lie 0, 2, 4, 7, 9 and 12 semitones above the root 67.
        // Descending gives the same pitches in reverse, starting from the octave.
        const QList<ScaleTone> notes = notesOf("major-pentatonic", 7);
        QList<int> up;
        for (Pitch p : scalePlaybackPitches(Pitch(67), notes, ScalePlaybackDirection::ascending)) {
            up.append(p.midi());
        }
        QCOMPARE(up, (QList<int>{67, 69, 71, 74, 76, 79}));
        QList<int> down;
        for (Pitch p : scalePlaybackPitches(Pitch(67), notes, ScalePlaybackDirection::descending)) {
            down.append(p.midi());
        }
        QCOMPARE(down, (QList<int>{79, 76, 74, 71, 69, 67}));
        // A note that cannot be made is left out.
        QCOMPARE(scalePlaybackPitches(Pitch(120), notes, ScalePlaybackDirection::ascending).size(),
                 4);
    }
};

// Supplies main() with the application object that widgets and focus need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestScalePanel)
#include "test_scale_panel.moc"
