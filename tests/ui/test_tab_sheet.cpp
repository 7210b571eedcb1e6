// The tab sheet on the real screen with fakes behind it: opened from the app bar and Ctrl+T,
// errors underlined and listed, notes under the tokens, playback on the beat with the cell lit,
// re-tab, copy, and the text kept in the stored settings.
#include "dropdown_choice.h"
#include "screen_harness.h"

#include "ui/app/app.h"
#include "ui/chart/chart_actions.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/diagram/note_cell.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/note_button.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/tab_sheet/tab_sheet.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr int wait = 5000;

struct Fixture {
    ScreenHarness& harness;
    std::unique_ptr<ReedwiseApp> app;

    explicit Fixture(ScreenHarness& h)
        : harness(h) {
        app = std::make_unique<ReedwiseApp>(
            harness.services(), [] { return QStringList{QStringLiteral("en-US")}; },
            harness.parts());
        app->resize(800, 900);
        app->show();
        QTRY_VERIFY_WITH_TIMEOUT(!state().loading(), wait);
    }
    ~Fixture() {
        // Every save asked for has landed before the screen goes: the last one holds the
        // record in force.
        const QString last = QString::fromStdString(state().settings().toJsonText());
        QTRY_VERIFY_WITH_TIMEOUT(
            harness.store->landed.isEmpty() || harness.store->landed.last() == last, wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->activeWrites, 0, wait);
        app.reset();
    }

    ReedwiseScreen* screen() const { return app->screen(); }
    ReedwiseScreenState& state() const { return screen()->state(); }
    TabSheet* open() const {
        screen()->appBar()->tabButton()->click();
        return screen()->tabSheet();
    }
    static void choose(LabelledDropdown* dropdown, const QString& item) {
        chooseInDropdown(dropdown, item, wait);
    }
    QList<int> played() const {
        QList<int> midis;
        for (const QString& call : harness.player->calls.filter(QStringLiteral("play "))) {
            midis.append(call.mid(5, call.indexOf(QLatin1Char('-')) - 5).toInt());
        }
        return midis;
    }
    // The accessible names of the lit cells of the diagram.
    QStringList litCells() const {
        QStringList lit;
        for (NoteCell* cell : screen()->findChild<DiagramPanel*>()->shownCells()) {
            if (cell->look().accent) {
                lit.append(cell->button()->accessibleName());
            }
        }
        return lit;
    }
};

} // namespace

class TestTabSheet : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheAppBarAndTheShortcut() {
        ScreenHarness harness;
        Fixture f(harness);
        QToolButton* button = f.screen()->appBar()->tabButton();
        QCOMPARE(button->accessibleName(), QStringLiteral("Tab"));
        QVERIFY(!f.screen()->tabSheet());
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTest::keyClick(f.app.get(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(f.screen()->tabSheet());
        QTRY_VERIFY_WITH_TIMEOUT(f.screen()->tabSheet()->isVisible(), wait);
        QCOMPARE(f.screen()->tabSheet()->windowTitle(), QStringLiteral("Tab — Reedwise"));
        f.screen()->tabSheet()->close();
        QCOMPARE(f.open(), f.screen()->tabSheet()); // the same window again
        QVERIFY(f.screen()->tabSheet()->isVisible());
        // Its texts follow the text zoom.
        const int before = f.screen()->tabSheet()->editor()->font().pixelSize();
        f.state().setViewMetrics(f.state().usableWindowHeight(), 2.0);
        QCOMPARE(f.screen()->tabSheet()->editor()->font().pixelSize(), 2 * before);
    }

    void errorsAreUnderlinedListedAndAnnounced() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("4 -4 5\n-3'''' 11 | la"));
        QCOMPARE(sheet->errorList()->count(), 2);
        QCOMPARE(sheet->errorList()->item(0)->text(),
                 QStringLiteral("2:1 -3'''' — no such bend on this hole and tuning"));
        QCOMPARE(sheet->errorList()->item(1)->text(), QStringLiteral("2:8 11 — no such hole"));
        QVERIFY(sheet->errorList()->isVisibleTo(sheet));
        QCOMPARE(sheet->status()->accessibleName(),
                 QStringLiteral("Errors: 2. 2:1 -3'''' — no such bend on this hole and tuning"));
        const QList<QTextEdit::ExtraSelection> underlines = sheet->editor()->extraSelections();
        QCOMPARE(underlines.size(), 2);
        QCOMPARE(underlines[1].cursor.selectedText(), QStringLiteral("11"));
        QCOMPARE(underlines[1].format.underlineStyle(), QTextCharFormat::WaveUnderline);
        // Activating an error from the keyboard selects its token in the text.
        sheet->errorList()->setCurrentRow(1);
        QTest::keyClick(sheet->errorList(), Qt::Key_Return);
        QCOMPARE(sheet->editor()->textCursor().selectedText(), QStringLiteral("11"));
        QVERIFY(!sheet->retabButton()->isEnabled());
        // Fixed: the list goes, the status says so.
        sheet->editor()->setPlainText(QStringLiteral("4 -4 5"));
        QVERIFY(!sheet->errorList()->isVisibleTo(sheet));
        QCOMPARE(sheet->status()->text(), QStringLiteral("No errors"));
    }

    void notesStandUnderTheirTokens() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("Oh 4 -3'' (4 5) |\n\n-4"));
        QCOMPARE(sheet->notesView()->toPlainText(), QStringLiteral("Oh 4  -3'' (4 5)   |\n"
                                                                   "   C5 A4   (C5 E5) |\n\n"
                                                                   "-4\n"
                                                                   "D5"));
        QCOMPARE(sheet->notesView()->accessibleName(), QStringLiteral("Notes"));
    }

    void playsOnTheBeatWithTheCellLit() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("4 -3'' | (5 6)"));
        QCOMPARE(sheet->playButton()->text(), QStringLiteral("Play"));
        sheet->playButton()->click();
        QVERIFY(f.state().tabPlaying());
        QCOMPARE(sheet->playButton()->text(), QStringLiteral("Stop"));
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        QTRY_VERIFY_WITH_TIMEOUT(f.litCells().contains(QStringLiteral("4, Blow, C5, degree 1, "
                                                                      "Tonic · T")),
                                 wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.timers->advance(667ms);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 2, wait);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.litCells().contains(QStringLiteral("3, Draw −1.0 tones, A4, degree 6, Scale tone")),
            wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.timers->advance(667ms);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 3, wait);
        QCOMPARE(f.played(), (QList<int>{72, 69, 76}));
        // Stop ends it at once.
        sheet->playButton()->click();
        QVERIFY(!f.state().tabPlaying());
        QCOMPARE(sheet->playButton()->text(), QStringLiteral("Play"));
        QCOMPARE(harness.timers->pendingWithDelay(667ms), 0);
    }

    // G4 is both 2 draw and 3 blow: the tab's own cell lights, not its twin.
    void onlyTheTabsCellLights() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("-2 3"));
        sheet->playButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.litCells(), QStringList{"2, Draw, G4, degree 5, Dominant · D"},
                                  wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.timers->advance(667ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.litCells(), QStringList{"3, Blow, G4, degree 5, Dominant · D"},
                                  wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 2, wait);
        QCOMPARE(f.played(), (QList<int>{67, 67}));
        // A cell pressed by hand lights every cell of its note, as before.
        sheet->playButton()->click();
        f.state().playNote(Pitch(67));
        QTRY_COMPARE_WITH_TIMEOUT(f.litCells().size(), 2, wait);
    }

    void retabMovesTheSelectionAndRewritesTheTab() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("5 -4 4 -4 | 5 5 5"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(sheet->positionBox())->text(QAccessible::Name),
            QStringLiteral("Position"));
        f.choose(sheet->positionBox(), QStringLiteral("2")); // degrees kept
        sheet->retabButton()->click();
        QCOMPARE(sheet->editor()->toPlainText(), QStringLiteral("-7 -6 6 -6 | -7 -7 -7"));
        QCOMPARE(f.state().settings().keys(), KeySelection(0, 2));
        // Keeping the notes on a G harp: the melody key stays G, first position there.
        f.choose(sheet->harpKeyBox(), QStringLiteral("G"));
        f.choose(sheet->keepBox(), QStringLiteral("notes"));
        sheet->retabButton()->click();
        QCOMPARE(f.state().settings().keys(), KeySelection(7, 1));
        QCOMPARE(sheet->editor()->toPlainText(), QStringLiteral("8 -8 7 -8 | 8 8 8"));
        QVERIFY(sheet->view().errors.isEmpty());
        sheet->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), sheet->editor()->toPlainText());
        QTRY_VERIFY_WITH_TIMEOUT(
            !harness.store->landed.isEmpty() &&
                harness.store->landed.last().contains(QStringLiteral("\"tab\":\"") +
                                                      sheet->editor()->toPlainText() + u'"'),
            wait);
    }

    // On the user's half-valved tuning the sheet reads and writes valved bends with their v,
    // and its tuning field offers that tuning; re-tabbed onto Richter, the same notes are an
    // overblow and an overdraw.
    void valvedBendsOnTheUsersTuning() {
        QTemporaryDir dir;
        ScreenHarness harness;
        harness.tuningFolder = dir.filePath(QStringLiteral("tunings"));
        QVERIFY(QDir().mkpath(harness.tuningFolder));
        QVERIFY(QFile::copy(qEnvironmentVariable("REEDWISE_SOURCE_DIR") +
                                QStringLiteral("/examples/tunings/half-valved-richter.json"),
                            harness.tuningFolder + QStringLiteral("/half-valved-richter.json")));
        Fixture f(harness);
        QCOMPARE(f.state().settings().customTunings().size(), 1);
        f.state().change(f.state().settings().copyWith(
            {.tuningIndex = int(harpTunings().size()), .overbends = true}));
        QCOMPARE(f.state().settings().tuning().id(), QStringLiteral("half-valved-richter"));
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("4 5'v -8'v -3''"));
        QCOMPARE(sheet->status()->text(), QStringLiteral("No errors"));
        QCOMPARE(sheet->notesView()->toPlainText(), QStringLiteral("4  5'v -8'v -3''\n"
                                                                   "C5 Eb5 Db6  A4"));
        sheet->editor()->setPlainText(QStringLiteral("4o"));
        QCOMPARE(sheet->errorList()->item(0)->text(),
                 QStringLiteral("1:1 4o — no such overbend here, or overbends are off"));
        sheet->editor()->setPlainText(QStringLiteral("4 5'v -8'v"));
        QCOMPARE(sheet->tuningBox()->shownText(), QStringLiteral("Half-valved Richter"));
        f.choose(sheet->tuningBox(), QStringLiteral("Richter · blues"));
        f.choose(sheet->keepBox(), QStringLiteral("notes"));
        sheet->retabButton()->click();
        QCOMPARE(sheet->editor()->toPlainText(), QStringLiteral("4 4o -7o"));
        QCOMPARE(f.state().settings().tuning().id(), QStringLiteral("richter"));
        // The re-tabbed selection is what lands last.
        QTRY_VERIFY_WITH_TIMEOUT(
            !harness.store->landed.isEmpty() &&
                harness.store->landed.last().contains(QStringLiteral("\"tab\":\"4 4o -7o\"")),
            wait);
    }

    // Export from the sheet writes the chart with the tab and its notes under it.
    void exportPrintsTheTabUnderTheChart() {
        ScreenHarness harness;
        Fixture f(harness);
        TabSheet* sheet = f.open();
        sheet->editor()->setPlainText(QStringLiteral("Mary | 5 -4 4"));
        QVERIFY(sheet->printButton());
        QCOMPARE(sheet->exportButton()->text(), QStringLiteral("Export chart…"));
        QTemporaryDir dir;
        f.screen()->chartActions()->setFileChooser([&](QWidget*, const QString&, const QString&,
                                                       const QString& filters, QString* selected) {
            *selected = filters.split(QStringLiteral(";;")).at(0);
            return dir.filePath(QStringLiteral("chart.pdf"));
        });
        sheet->exportButton()->click();
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), dir.filePath(QStringLiteral("chart.pdf")),
                    QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(u'\n');
        QVERIFY2(lines.filter(QStringLiteral("Mary | 5 -4 4")).size() == 1,
                 qPrintable(lines.join(u'\n')));
        QVERIFY(lines.filter(QStringLiteral("| E5 D5 C5")).size() == 1);
        // Closed, the sheet's tab leaves the chart.
        sheet->close();
        QVERIFY(chartInputFor(f.state().settings(), QLocale::c(), false, false).tabLines.isEmpty());
    }

    void theLastTabIsKept() {
        ScreenHarness harness;
        {
            Fixture f(harness);
            f.open()->editor()->setPlainText(QStringLiteral("-2 -3' 4"));
            QTRY_VERIFY_WITH_TIMEOUT(
                !harness.store->landed.isEmpty() &&
                    harness.store->landed.last().endsWith(QStringLiteral(",\"tab\":\"-2 -3' 4\"}")),
                wait);
        }
        harness.store->stored = harness.store->landed.last();
        Fixture again(harness);
        QCOMPARE(again.open()->editor()->toPlainText(), QStringLiteral("-2 -3' 4"));
    }
};

QTEST_MAIN(TestTabSheet)
#include "test_tab_sheet.moc"
