/*
 * Drives the trainer through the whole screen with a fake recorder and hand-moved timers, so that
 * scores come out exact. A test opens the Bendometer, picks a target and sends synthetic frames;
 * the session turns them into readings, and the meter, ladder, trace and score label are checked
 * against them. The order matters: the screen must have loaded and the meter be listening before
 * frames are sent, and a target must be set before the session is used. Attempts are also read
 * back from the log after the screen has closed.
 */
#include "bendometer/pcm_signals.h"
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "presentation/palette.h"
#include "trainer/bend_session.h"
#include "trainer/practice_log.h"
#include "ui/bendometer/bendometer_panel.h"
#include "ui/bendometer/fitted_label.h"
#include "ui/bendometer/panel_button.h"
#include "ui/diagram/note_cell.h"
#include "ui/diagram/note_cell_face.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/note_button.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/trainer/bend_ladder_view.h"
#include "ui/trainer/pitch_trace_view.h"
#include "ui/trainer/progress_plot.h"
#include "ui/trainer/trainer_panel.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace reedwise;
using namespace reedwise::test;
using namespace std::chrono_literals;

namespace {

constexpr char practiseCell[] = "2-drawBend-2"; // 3 draw whole-step bend: A4 on a C harp

// An English screen with the Bendometer open, its practice history in a folder of its own.
struct TrainerScreen {
    // The harness is passed in and must outlive the screen, which is built on its services.
    explicit TrainerScreen(const QString& logPath, ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("en")}; })
        , screen(harness.services(), language, nullptr, partsWith(harness, logPath)) {
        screen.resize(1000, 900);
        screen.show();
    }
    // Starts from the harness's own parts and replaces only the log path, so the fakes stay in
    // place.
    static ReedwiseScreenState::Parts partsWith(ScreenHarness& harness, const QString& logPath) {
        ReedwiseScreenState::Parts parts = harness.parts();
        parts.practiceLogPath = logPath;
        return parts;
    }
    ReedwiseScreenState& state() { return screen.state(); }

    InterfaceLanguage language;
    ReedwiseScreen screen;
};

// Waits for loading, then for listening; false means one of the waits timed out. Callers wrap it
// in QVERIFY so that a test stops there and does not go on to use a missing trainer.
bool openBendometer(TrainerScreen& view) {
    if (!QTest::qWaitFor([&] { return !view.state().loading(); })) {
        return false;
    }
    view.state().switchSection();
    return QTest::qWaitFor([&] { return view.state().meter()->listening(); });
}

// Returns a copy, so the result does not depend on the diagram staying as it is. An unknown id
// aborts the program, since no test could go on without its cell.
HarpCell cellOf(const ReedwiseScreenState& state, const QString& id) {
    for (const HarpCell& cell : state.diagram().cells()) {
        if (cell.id() == id) {
            return cell;
        }
    }
    qFatal("no such cell");
}

// One frame into the microphone; waits until the trainer has taken its reading.
bool hear(ScreenHarness& harness, BendSession& session, const std::vector<double>& frame) {
    // A change in the trace's length is the sign that the frame has been processed.
    const qsizetype before = session.trace().size();
    harness.recorder->send(toPcm(frame));
    const bool taken = QTest::qWaitFor([&] { return session.trace().size() != before; });
    // Time moves only after the reading is in, so successive readings lie exactly 85 ms apart. The
    // times expected below are multiples of this step: 12 readings make 1020 ms.
    harness.timers->advance(85ms);
    return taken;
}

// A frame of a harmonica-like tone.
bool play(ScreenHarness& harness, BendSession& session, double frequency) {
    // 2048 samples at 24000 a second last about 85 ms, matching the step in hear().
    return hear(harness, session, tone(frequency, 24000, 2048, {{1, 0.4}, {2, 0.2}}));
}

bool silence(ScreenHarness& harness, BendSession& session) {
    // Silence has to add an entry to the trace as well, or hear() would time out and return false.
    return hear(harness, session, std::vector<double>(2048, 0.0));
}

double cents(double frequency, double cents) {
    // 1200 cents make an octave, so cents(440, -30) is about 432.4 Hz and cents(440, 200) is B4,
    // about 493.9 Hz.
    return frequency * std::exp2(cents / 1200.0);
}

} // namespace

class TestTrainerPanel : public QObject {
    Q_OBJECT
private slots:
    void cellMenuSetsTheTarget_data();
    void cellMenuSetsTheTarget();
    void targetKeyOnAFocusedCell();
    void meterReadsFromTheTarget();
    void attemptIsScoredAnnouncedAndKept();
    void traceFreezesAndSaves();
    void drillFromTheList();
};

void TestTrainerPanel::cellMenuSetsTheTarget_data() {
    // Key and modifiers travel as plain ints and are cast back where the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
}

void TestTrainerPanel::cellMenuSetsTheTarget() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QTemporaryDir dir;
    ScreenHarness harness;
    TrainerScreen view(dir.filePath(QStringLiteral("practice.sqlite")), harness);
    QVERIFY(openBendometer(view));
    // A cell's button is found by its object name, the prefix followed by the cell id.
    auto* button = view.screen.findChild<NoteButton*>(QStringLiteral("harp-note-") + practiseCell);
    QVERIFY(button);
    // The key events stand for a keyboard user, so the cell must really hold the focus first.
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());

    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The menu may open from the event loop, so the test polls for it before taking the pointer.
    QTRY_VERIFY(button->openMenu());
    QMenu* menu = button->openMenu();
    QVERIFY(menu->isVisible());
    // A screen reader walking the tree finds the menu under the cell, and its items.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
    QCOMPARE(node->childCount(), 1);
    QCOMPARE(node->child(0)->object(), menu);
    QAccessibleInterface* menuNode = node->child(0);
    QVERIFY(menuNode->childCount() >= 2); // the item and the diagram's own actions
    QCOMPARE(menuNode->child(0)->text(QAccessible::Name), QStringLiteral("Practise this note"));

    // Triggering the action from code does not close the popup, so it is closed by hand.
    menu->actions().first()->trigger();
    menu->close();
    QVERIFY(view.state().trainer());
    QCOMPARE(view.state().trainer()->target()->cell.id(), QString::fromLatin1(practiseCell));
    // The spoken name must carry the target as well, not just the painted flag.
    QTRY_VERIFY(button->accessibleName().endsWith(QStringLiteral(", practice target")));
    auto* cell = qobject_cast<NoteCell*>(button->parentWidget());
    QVERIFY(cell && cell->look().target);
    // The flag in the cell's top right corner.
    const QImage face = cell->button()->grab().toImage(); // the button paints the face
    // Three pixels from the right edge and two down lies inside the flag.
    QCOMPARE(face.pixelColor(face.width() - 3, 2), QColor::fromRgba(palette::trainerTarget));
    auto* panel = view.screen.findChild<TrainerPanel*>();
    QVERIFY(panel && panel->ladder()->isVisible());
    QCOMPARE(panel->ladder()->input().names, (QStringList{"G4", "Ab4", "A4", "Bb4", "B4", "C5"}));
    // An index into the names above: 0 is G4, 1 is Ab4, 2 is A4.
    QCOMPARE(panel->ladder()->input().target, std::optional(2));
}

void TestTrainerPanel::targetKeyOnAFocusedCell() {
    QTemporaryDir dir;
    ScreenHarness harness;
    TrainerScreen view(dir.filePath(QStringLiteral("practice.sqlite")), harness);
    QTRY_VERIFY(!view.state().loading());
    // Hole numbers in cell ids start at 0, so this is the draw note of hole 4.
    auto* button = view.screen.findChild<NoteButton*>(QStringLiteral("harp-note-3-draw-0"));
    button->setFocus(Qt::TabFocusReason);
    // With the Bendometer closed there is nothing to practise.
    QTest::keyClick(button, Qt::Key_T);
    // The key press must be ignored here, not remembered for when the Bendometer opens.
    QVERIFY(!view.state().trainer());
    QVERIFY(openBendometer(view));
    // Looked up again, so the test does not rely on the old button surviving the change of
    // section.
    button = view.screen.findChild<NoteButton*>(QStringLiteral("harp-note-3-draw-0"));
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_T);
    QVERIFY(view.state().trainer() && view.state().trainer()->target());
    QCOMPARE(view.state().trainer()->target()->cell.id(), QStringLiteral("3-draw-0"));
    // Cleared from the trainer, the cell is no target any more.
    auto* panel = view.screen.findChild<TrainerPanel*>();
    auto* clear = panel->findChild<PanelButton*>(QStringLiteral("trainer-clear"));
    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing removes the target but keeps the session, which is why trainer() can still be
    // dereferenced.
    QVERIFY(!view.state().trainer()->target());
    QTRY_VERIFY(!button->accessibleName().contains(QStringLiteral("target")));
}

void TestTrainerPanel::meterReadsFromTheTarget() {
    QTemporaryDir dir;
    ScreenHarness harness;
    TrainerScreen view(dir.filePath(QStringLiteral("practice.sqlite")), harness);
    QVERIFY(openBendometer(view));
    auto* meter = view.screen.findChild<BendometerPanel*>();
    // The target has to be set before the session is fetched on the next line.
    view.state().practise(cellOf(view.state(), practiseCell));
    BendSession& session = *view.state().trainer();

    // A4 bent 30 c too deep; then Bb4, a semitone short of the target.
    QVERIFY(play(harness, session, cents(440, -30)));
    QTRY_COMPARE(meter->statusLabel()->text(), QStringLiteral("Below target"));
    QCOMPARE(meter->noteLabel()->text(), QStringLiteral("A4"));
    // The offset is about -30, so adding 30 should leave nearly nothing; 3 cents are allowed for
    // pitch detection.
    QVERIFY(std::abs(*meter->input().cents() + 30) < 3);
    auto* plus = meter->findChild<FittedLabel*>(QStringLiteral("accuracy-scale-plus"));
    auto* minus = meter->findChild<FittedLabel*>(QStringLiteral("accuracy-scale-minus"));
    // With a target the scale reaches a semitone either way, so that a neighbouring note still
    // fits on it.
    QCOMPARE(plus->text(), QStringLiteral("+100 ct"));
    QCOMPARE(minus->text(), QStringLiteral("\u2212100"));
    QVERIFY(play(harness, session, 466.16));
    QTRY_COMPARE(meter->statusLabel()->text(), QStringLiteral("Above target"));
    // The heard note keeps its own name.
    QCOMPARE(meter->noteLabel()->text(), QStringLiteral("Bb4"));
    // Bb4 is 100 cents above A4. Measured from the nearest note it would read about 0, so this
    // shows that the target is the reference.
    QVERIFY(std::abs(*meter->input().cents() - 100) < 3);

    // Without a target the meter is the nearest-note meter again.
    view.state().practise(std::nullopt);
    QVERIFY(!view.state().trainer()->target());
    // Sent straight to the recorder: the wait is on the meter's label here, not on the session's
    // trace as in hear().
    harness.recorder->send(toPcm(tone(cents(440, -30), 24000, 2048, {{1, 0.4}, {2, 0.2}})));
    QTRY_COMPARE(meter->statusLabel()->text(), QStringLiteral("Flat"));
    QCOMPARE(plus->text(), QStringLiteral("+50 ct"));
    // Same frequency and same offset as at the start, but now because A4 is the nearest note; only
    // the wording and the scale differ.
    QVERIFY(std::abs(*meter->input().cents() + 30) < 3);
}

void TestTrainerPanel::attemptIsScoredAnnouncedAndKept() {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("practice.sqlite"));
    {
        ScreenHarness harness;
        TrainerScreen view(logPath, harness);
        QVERIFY(openBendometer(view));
        view.state().practise(cellOf(view.state(), practiseCell));
        BendSession& session = *view.state().trainer();
        auto* panel = view.screen.findChild<TrainerPanel*>();
        // B4 down to A4 in four readings, A4 held for twelve, then silence.
        for (double c : {200.0, 100.0, 100.0, 100.0}) {
            // Four readings of 85 ms pass before the first A4, which gives the 0.34 s to reach it.
            QVERIFY(play(harness, session, cents(440, c)));
        }
        // value() returns false for a list that is too short, so an empty ladder fails the check
        // and does not crash.
        QVERIFY(panel->ladder()->input().reached.value(4)); // B4
        for (int i = 0; i < 12; ++i) {
            QVERIFY(play(harness, session, 440));
        }
        const BendLadderView::Input ladder = panel->ladder()->input();
        // The dot's position uses the same index as the names, so 2 is A4.
        QVERIFY(ladder.position && std::abs(*ladder.position - 2) < 0.05);
        // Only the rungs the glide passed are lit; G4, Ab4 and C5 were not played.
        QCOMPARE(ladder.reached, (QList<bool>{false, false, true, true, true, false}));
        QCOMPARE(
            panel->ladder()->accessibleDescription(),
            QStringLiteral("Notes G4, Ab4, A4, Bb4, B4, C5; target A4; reached: A4, Bb4, B4."));
        QVERIFY(silence(harness, session));
        // One silent frame does not finish the attempt. The timers must also pass the gap that
        // ends a note, otherwise no score appears.
        harness.timers->advance(BendSession::noteEndGap);
        QTRY_VERIFY(!panel->scoreLabel()->text().isEmpty());
        // The hold is 12 readings of 85 ms, 1020 ms, shown as 1.02 s. Only the start is compared,
        // as the label may go on after it.
        QVERIFY2(panel->scoreLabel()->text().startsWith(QStringLiteral("Reached in 0.34 s, held "
                                                                       "1.02 s")),
                 qPrintable(panel->scoreLabel()->text()));
        QCOMPARE(panel->scoreLabel()->accessibleName(), panel->scoreLabel()->text());

        // The progress view: today's best and median hold, as a plot and in words.
        QTest::mouseClick(panel->findChild<PanelButton*>(QStringLiteral("trainer-progress")),
                          Qt::LeftButton);
        auto* dialog = panel->findChild<QDialog*>(QStringLiteral("trainer-progress-dialog"));
        QVERIFY(dialog);
        auto* plot = dialog->findChild<ProgressPlot*>();
        QCOMPARE(plot->days().size(), 1);
        // With a single attempt today, the best and the median hold are the same 1020 ms.
        QCOMPARE(plot->days()[0].bestHold, 1020ms);
        auto* days = dialog->findChild<QLabel*>(QStringLiteral("trainer-progress-days"));
        // The line opens with the day, which changes from run to run, so only its end is compared.
        QVERIFY2(days->text().endsWith(QStringLiteral(": best 1.02 s, median 1.02 s, attempts: 1")),
                 qPrintable(days->text()));
        QCOMPARE(days->accessibleName(), days->text());
        // The median bar stands in the plot, near its bottom.
        const QImage picture = plot->grab().toImage();
        const QColor bar = QColor::fromRgba(palette::trainerStepReached);
        int barPixels = 0;
        // Counts bar-coloured pixels along a single row, 30 pixels above the bottom edge. At least
        // 10 of them means a bar of visible width, not a stray edge.
        for (int x = 0; x < picture.width(); ++x) {
            barPixels += picture.pixelColor(x, picture.height() - 30) == bar ? 1 : 0;
        }
        QVERIFY(barPixels >= 10);
        dialog->close();
    }
    // After a restart the attempt is still there.
    PracticeLog log(logPath);
    QVERIFY2(log.available(), log.error());
    const QList<AttemptRecord> attempts = log.attempts();
    QCOMPARE(attempts.size(), 1);
    QCOMPARE(attempts[0].cell, QString::fromLatin1(practiseCell));
    QCOMPARE(attempts[0].tuning, QStringLiteral("richter"));
    QCOMPARE(attempts[0].score.held, 1020ms);
}

void TestTrainerPanel::traceFreezesAndSaves() {
    QTemporaryDir dir;
    ScreenHarness harness;
    TrainerScreen view(dir.filePath(QStringLiteral("practice.sqlite")), harness);
    QVERIFY(openBendometer(view));
    view.state().practise(cellOf(view.state(), practiseCell));
    BendSession& session = *view.state().trainer();
    auto* panel = view.screen.findChild<TrainerPanel*>();
    PitchTraceView* trace = panel->traceView();
    // Six readings 50 cents high, one silent and six on A4 are 85 ms apart, so the first lies 1020
    // ms before the last.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(play(harness, session, cents(440, 50)));
    }
    QVERIFY(silence(harness, session));
    for (int i = 0; i < 6; ++i) {
        QVERIFY(play(harness, session, 440));
    }
    // The glide's line sits 50 c above the target, a gap where the silence was, then on the
    // band's centre at the right edge.
    const QImage picture = trace->grab().toImage();
    const QColor ink = QColor::fromRgba(palette::trainerTrace);
    // Gives the topmost row holding the trace's exact colour, or -1 for a column without ink.
    const auto inkInColumn = [&](int x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(x, y) == ink) {
                return y;
            }
        }
        return -1;
    };
    // The width stands for 8 seconds, so a time before the right edge becomes a distance in
    // pixels.
    const double perMs = picture.width() / 8000.0;
    const int centre = picture.height() / 2;
    QVERIFY(std::abs(inkInColumn(picture.width() - 2) - centre) <= 2);
    // Counted back from the last reading, the 50 cent stretch runs from 1020 to 595 ms, so 900 ms
    // falls well inside it.
    const int above = inkInColumn(picture.width() - int(900 * perMs));
    // Half the height stands for 100 cents, so 50 cents is a quarter of it. Rows count downwards,
    // which makes a higher pitch a smaller y.
    QVERIFY2(std::abs(above - (centre - picture.height() / 4)) <= 2,
             qPrintable(QString::number(above)));
    // The silent reading lies 510 ms back and the first A4 after it 425 ms back, so 470 ms falls
    // in the gap. A line joined across the silence would leave ink here.
    QCOMPARE(inkInColumn(picture.width() - int(470 * perMs)), -1);

    // Space on the focused trace freezes it; readings no longer move it.
    trace->setFocus(Qt::TabFocusReason);
    QTest::keyClick(trace, Qt::Key_Space);
    QVERIFY(trace->frozen());
    QCOMPARE(panel->pauseButton()->text(), QStringLiteral("Resume trace"));
    // A copy taken while frozen, to compare with after another reading.
    const QList<PitchSample> shown = trace->trace();
    // play() waits on the session's trace, so its success shows that the session goes on recording
    // while the view stands still.
    QVERIFY(play(harness, session, 440));
    QCOMPARE(trace->trace(), shown);
    // Frozen by key and released by button, so both must act on the same state.
    QTest::mouseClick(panel->pauseButton(), Qt::LeftButton);
    QVERIFY(!trace->frozen());

    const QString png = dir.filePath(QStringLiteral("trace.png"));
    const QString svg = dir.filePath(QStringLiteral("trace.svg"));
    QVERIFY(trace->save(png));
    QVERIFY(trace->save(svg));
    // The picture is written at twice the widget's size in both directions.
    QCOMPARE(QImage(png).size(), trace->size() * 2);
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<svg"));
}

void TestTrainerPanel::drillFromTheList() {
    QTemporaryDir dir;
    ScreenHarness harness;
    TrainerScreen view(dir.filePath(QStringLiteral("practice.sqlite")), harness);
    QVERIFY(openBendometer(view));
    auto* panel = view.screen.findChild<TrainerPanel*>();
    LabelledDropdown* drills = panel->drillList();
    // Without an accessible name of its own, the list is judged by its model's label.
    QCOMPARE(drills->accessibleName().isEmpty() ? drills->model().label : drills->accessibleName(),
             QStringLiteral("Drill"));
    drills->setFocus(Qt::TabFocusReason);
    QTest::keyClick(drills, Qt::Key_Space);
    QTRY_VERIFY(drills->menu());
    const QList<QAction*> items = drills->menu()->actions();
    // Matched by the start of the text, so the rest of the wording is free to change.
    const auto hole3 = std::find_if(items.begin(), items.end(), [](QAction* action) {
        return action->text().startsWith(QStringLiteral("Hole 3 draw"));
    });
    QVERIFY(hole3 != items.end());
    (*hole3)->trigger();
    // Triggering the action may already have taken the menu away, so the pointer is asked for
    // again and checked.
    if (QMenu* open = drills->menu()) {
        open->close();
    }
    QVERIFY(view.state().trainer()->drill());
    // The drill opens on the unbent draw note of hole 3, since ids count holes from 0.
    QCOMPARE(view.state().trainer()->target()->cell.id(), QStringLiteral("2-draw-0"));
    QTRY_VERIFY(panel->findChild<QLabel*>(QStringLiteral("trainer-hint"))
                    ->text()
                    .startsWith(QStringLiteral("Target 1 of 7")));
    // Holding the draw for half a second moves on to the half-step bend.
    BendSession& session = *view.state().trainer();
    // The offscreen platform leaves no window active once the popup has gone (its queued
    // state change is taken first): the window system would make the screen active again.
    QTest::qWait(0);
    view.state().applicationStateChanged(Qt::ApplicationActive);
    // Frames sent before the meter listens again could be lost, so this wait comes before the next
    // play().
    QTRY_VERIFY(view.state().meter()->listening());
    // Eight readings span 680 ms, enough for the half second. The loop stops as soon as the target
    // moves, so that no further B4 is heard against the new one.
    for (int i = 0; i < 8 && session.target()->cell.id() == QStringLiteral("2-draw-0"); ++i) {
        QVERIFY(play(harness, session, 493.88));
    }
    QCOMPARE(session.target()->cell.id(), QStringLiteral("2-drawBend-1"));
    // The player may hear the new target first: Bb4.
    QTest::mouseClick(panel->findChild<PanelButton*>(QStringLiteral("trainer-play-target")),
                      Qt::LeftButton);
    // MIDI note 70 is Bb4, a semitone above the 69 of A4.
    QTRY_COMPARE(view.state().soundingMidi(), std::optional(70));
    QTRY_VERIFY(panel->findChild<QLabel*>(QStringLiteral("trainer-hint"))
                    ->text()
                    .startsWith(QStringLiteral("Target 2 of 7")));
}

// The class is declared in a source file, so the moc output included below has to come after it.
QTEST_MAIN(TestTrainerPanel)
#include "test_trainer_panel.moc"
