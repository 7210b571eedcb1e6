// The tuning editor by keyboard: reeds typed and stepped, valve boxes and their shortcuts,
// holes added and removed, the live diagram, save, save as new and delete through the screen,
// and the saved tuning selected again after a restart.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "music/tuning_file.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/diagram/note_cell.h"
#include "ui/kit/note_button.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/selection/selection_choices.h"
#include "ui/theme/poster_theme.h"
#include "ui/tuning_editor/note_spin_box.h"
#include "ui/tuning_editor/tuning_actions.h"
#include "ui/tuning_editor/tuning_editor_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr auto wait = 5000;
const QLocale russian(QLocale::Russian, QLocale::Russia);

struct ScreenFixture {
    explicit ScreenFixture(ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("ru")}; })
        , screen(harness.services(), language, nullptr, harness.parts()) {
        screen.resize(540, 720);
        screen.show();
    }

    InterfaceLanguage language;
    ReedwiseScreen screen;
};

QStringList previewNames(const TuningEditorDialog& dialog) {
    QStringList names;
    for (NoteCell* cell : dialog.preview()->shownCells()) {
        names.append(
            QAccessible::queryAccessibleInterface(cell->button())->text(QAccessible::Name));
    }
    return names;
}

// Selects what the box shows and types text over it, then leaves it with Tab.
void typeInto(QWidget* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

class TestTuningEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void reedsByKeyboardAndValves() {
        QTemporaryDir dir;
        TuningEditorDialog dialog(harpTunings()[0], {}, dir.path(), AppSettings(), russian);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.nameField()->text(), QString::fromUtf8("Richter · блюзовый (моя копия)"));
        QCOMPARE(dialog.reed(2, false)->accessibleName(),
                 QString::fromUtf8("Отверстие 3, язычок выдоха"));
        // Typed: hole 3 blow to A4; stepped: hole 1 draw up a semitone.
        typeInto(dialog.reed(2, false), QStringLiteral("A4"));
        QCOMPARE(dialog.reed(2, false)->text(), QStringLiteral("A4"));
        dialog.reed(0, true)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.reed(0, true), Qt::Key_Up);
        QCOMPARE(dialog.reed(0, true)->text(), QStringLiteral("D#4"));
        QTest::keyClick(dialog.reed(0, true), Qt::Key_Down);
        // A name the range does not take is not taken.
        typeInto(dialog.reed(9, false), QStringLiteral("C9"));
        QCOMPARE(dialog.reed(9, false)->value(), 96);
        // Tab goes from a reed to the next box in reading order.
        dialog.reed(3, false)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.reed(3, false), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.reed(3, true));

        const HarpTuning paddy = dialog.tuning();
        QCOMPARE(paddy.blowReeds(), harpTunings()[2].blowReeds());
        QVERIFY(!paddy.valves());
        QVERIFY(!previewNames(dialog).join('|').contains(QString::fromUtf8("клапанный")));

        dialog.halfValveAll();
        QCOMPARE(dialog.tuning().valves()->draws.count(true), 6);
        QVERIFY(dialog.valve(9, false)->isChecked());
        QVERIFY(previewNames(dialog).contains(
            QString::fromUtf8("1, Выдох, клапанный бенд −0.5 т., B3, ступень 7, Нота лада")));
        dialog.valve(0, true)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.valve(0, true), Qt::Key_Space);
        QVERIFY(!dialog.tuning().valves()->draws[0]);
        dialog.valveAll(true);
        QCOMPARE(dialog.tuning().valves()->blows.count(true), 10);
        dialog.valveAll(false);
        QVERIFY(!dialog.tuning().valves());

        dialog.addHole();
        QCOMPARE(dialog.holes(), 11);
        QCOMPARE(QApplication::focusWidget(), dialog.reed(10, false));
        QCOMPARE(dialog.preview()->input().diagram->tuning().holes(), 11);
        dialog.removeHole();
        dialog.removeHole();
        QCOMPARE(dialog.tuning().holes(), 9);
    }

    // Through the screen: a copy of a built-in saved under its name, selected, kept after a
    // restart; then edited in place, and deleted, which brings back the first tuning.
    void saveEditAndDeleteThroughTheScreen() {
        QTemporaryDir dir;
        ScreenHarness harness;
        harness.tuningFolder = dir.filePath(QStringLiteral("tunings"));
        {
            ScreenFixture f(harness);
            QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
            f.screen.tuningActions()->setRunner([](TuningEditorDialog& dialog) {
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                typeInto(dialog.nameField(), QStringLiteral("My Paddy"));
                typeInto(dialog.reed(2, false), QStringLiteral("A4"));
                QVERIFY(dialog.save());
                QCOMPARE(dialog.status()->text(),
                         QString::fromUtf8("Сохранено как my-paddy.json."));
            });
            f.screen.tuningActions()->edit();
            QCOMPARE(f.screen.state().settings().tuning().id(), QStringLiteral("my-paddy"));
            QCOMPARE(f.screen.state().settings().tuning().blowReeds(),
                     harpTunings()[2].blowReeds());
            const DropdownChoices menu =
                tuningChoices(russian, f.screen.state().settings().customTunings());
            QCOMPARE(menu.items.last().text, QStringLiteral("My Paddy"));
            QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, wait);
        }
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QCOMPARE(f.screen.state().settings().tuning().id(), QStringLiteral("my-paddy"));

        // Edit in place: the same file, the same id.
        f.screen.tuningActions()->setRunner([](TuningEditorDialog& dialog) {
            QCOMPARE(dialog.nameField()->text(), QStringLiteral("My Paddy"));
            dialog.halfValveAll();
            QVERIFY(dialog.save());
        });
        f.screen.tuningActions()->edit();
        QCOMPARE(f.screen.state().settings().tuning().id(), QStringLiteral("my-paddy"));
        QVERIFY(f.screen.state().settings().tuning().valves());
        QCOMPARE(QDir(harness.tuningFolder).entryList(QDir::Files),
                 QStringList(QStringLiteral("my-paddy.json")));

        f.screen.tuningActions()->setRunner(
            [](TuningEditorDialog& dialog) { QVERIFY(dialog.remove()); });
        f.screen.tuningActions()->edit();
        QCOMPARE(f.screen.state().settings().tuning().id(), QStringLiteral("richter"));
        QVERIFY(QDir(harness.tuningFolder).entryList(QDir::Files).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 3, wait);
    }
};

QTEST_MAIN(TestTuningEditor)
#include "test_tuning_editor.moc"
