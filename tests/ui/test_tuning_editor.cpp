// The tuning editor by keyboard: reeds typed and stepped, valve boxes and their shortcuts,
// holes added and removed, the live diagram, save, save as new and delete through the screen,
// and the saved tuning selected again after a restart.
#include "screen_harness.h"

#include "dropdown_choice.h"
#include "l10n/interface_language.h"
#include "music/tuning_file.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/diagram/note_cell.h"
#include "ui/kit/labelled_dropdown.h"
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
#include <QFile>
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
    explicit ScreenFixture(ScreenHarness& harness, const QString& code = QStringLiteral("ru"))
        : language([code] { return QStringList{code}; })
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

    // Slider reeds: hidden and absent for a tuning without them; "Slider reeds" by Space shows
    // a blow and a draw reed per hole, a semitone above the reeds, typed or stepped like the
    // others, seen in the preview's slider rows, saved to the file, kept when switched off and
    // on again; switched off, the tuning and its file are without them again.
    void sliderReedsByKeyboard() {
        QTemporaryDir dir;
        AppSettings settings; // the screen's slider switch is off
        TuningEditorDialog dialog(harpTunings()[0], {}, dir.path(), settings, russian);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCheckBox* box = dialog.sliderBox();
        QCOMPARE(box->accessibleName(), QString::fromUtf8("Язычки слайдера"));
        QVERIFY(!box->isChecked());
        QVERIFY(!dialog.sliderReed(0, false)->isVisible());
        QVERIFY(!dialog.tuning().sliderReeds());
        const auto sliderNames = [&dialog] {
            QStringList found;
            for (const QString& name : previewNames(dialog)) {
                if (name.contains(QString::fromUtf8("со слайдером"))) {
                    found.append(name);
                }
            }
            return found;
        };
        QVERIFY(sliderNames().isEmpty());
        QVERIFY(dialog.save());
        const QString file = dir.filePath(dialog.savedId() + QStringLiteral(".json"));
        QVERIFY(!readTuningPath(file).tuning->sliderReeds());

        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        NoteSpinBox* blow1 = dialog.sliderReed(0, false);
        QVERIFY(blow1->isVisible());
        QCOMPARE(blow1->accessibleName(), QString::fromUtf8("Отверстие 1, язычок слайдера, выдох"));
        QCOMPARE(dialog.sliderReed(9, true)->accessibleName(),
                 QString::fromUtf8("Отверстие 10, язычок слайдера, вдох"));
        QCOMPARE(blow1->text(), QStringLiteral("C#4"));
        QCOMPARE(dialog.sliderReed(0, true)->text(), QStringLiteral("D#4"));
        QVERIFY(sliderNames().contains(QString::fromUtf8("1, Выдох со слайдером, Db4, вне лада")));
        // Reading order: the hole's valves, then its slider reeds, then the next hole.
        dialog.valve(0, true)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.valve(0, true), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), blow1);
        QTest::keyClick(blow1, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.reed(1, false));

        typeInto(blow1, QStringLiteral("B3"));
        dialog.sliderReed(9, true)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.sliderReed(9, true), Qt::Key_Down);
        QCOMPARE(dialog.sliderReed(9, true)->text(), QStringLiteral("A6"));
        QVERIFY(sliderNames().contains(
            QString::fromUtf8("1, Выдох со слайдером, B3, ступень 7, Нота лада")));
        dialog.addHole();
        QCOMPARE(dialog.sliderReed(10, true)->text(), QStringLiteral("A6"));
        dialog.removeHole();

        QVERIFY(dialog.save());
        const TuningFileResult saved = readTuningPath(file);
        QVERIFY(saved.tuning && saved.tuning->sliderReeds());
        QCOMPARE(saved.tuning->sliderReeds()->blows.first(), Pitch::parse(QStringLiteral("B3")));
        QCOMPARE(saved.tuning->sliderReeds()->draws.last(), Pitch::parse(QStringLiteral("A6")));
        QCOMPARE(saved.tuning->sliderReeds()->blows[1], Pitch::parse(QStringLiteral("F4")));

        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!dialog.sliderReed(0, false)->isVisible());
        QVERIFY(!dialog.tuning().sliderReeds());
        QVERIFY(sliderNames().isEmpty());
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(blow1->text(), QStringLiteral("B3"));
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(dialog.save());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains("slider"));
    }

    // A tuning that has slider reeds opens with them shown, as written (pop's B6 below C7).
    void sliderReedsOfATuningThatHasThem() {
        QTemporaryDir dir;
        const HarpTuning& pop = harpTunings()[15];
        QVERIFY(pop.sliderReeds());
        TuningEditorDialog dialog(pop, {}, dir.path(), AppSettings(), russian);
        QVERIFY(dialog.sliderBox()->isChecked());
        QCOMPARE(dialog.sliderReed(9, false)->text(), QStringLiteral("B6"));
        QCOMPARE(dialog.tuning().sliderReeds(), pop.sliderReeds());
    }

    // The tuning menu's "Edit…" and "New…" (after the tunings) open the editor as Ctrl+E and
    // Ctrl+Shift+N do; closing it unsaved leaves the tuning and the stored settings alone, and
    // the focus comes back to the tuning field. Their texts follow the language.
    void dropdownItemsOpenTheEditor() {
        QTemporaryDir dir;
        ScreenHarness harness;
        harness.tuningFolder = dir.filePath(QStringLiteral("tunings"));
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        auto* field = f.screen.findChild<LabelledDropdown*>(QStringLiteral("harp-tuning"));
        QVERIFY(field);
        QStringList titles;
        QStringList names;
        // Shown and closed unsaved, as the Close button does, with the focus in the dialog.
        f.screen.tuningActions()->setRunner([&](TuningEditorDialog& dialog) {
            titles.append(dialog.windowTitle());
            names.append(dialog.nameField()->text());
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            dialog.nameField()->setFocus(Qt::TabFocusReason);
            dialog.reject();
        });
        const int landed = int(harness.store->landed.size());
        const AppSettings before = f.screen.state().settings();
        f.screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        chooseInDropdown(field, QString::fromUtf8("Изменить…"));
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 1, wait);
        chooseInDropdown(field, QString::fromUtf8("Новый…"));
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 2, wait);
        // Edit on a built-in tuning starts a copy of it; New starts a fresh Richter.
        QCOMPARE(titles,
                 (QStringList{QString::fromUtf8("Новый строй"), QString::fromUtf8("Новый строй")}));
        QCOMPARE(names.first(), QString::fromUtf8("Richter · блюзовый (моя копия)"));
        QCOMPARE(f.screen.state().settings(), before);
        QCOMPARE(field->shownText(), QStringLiteral("Richter"));
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::qWait(50);
        QCOMPARE(int(harness.store->landed.size()), landed);

        // Saved from the menu's Edit…: the new tuning is chosen and the field says so.
        f.screen.tuningActions()->setRunner([](TuningEditorDialog& dialog) {
            dialog.nameField()->setText(QStringLiteral("Menu Made"));
            QVERIFY(dialog.save());
        });
        chooseInDropdown(field, QString::fromUtf8("Изменить…"));
        QTRY_COMPARE_WITH_TIMEOUT(f.screen.state().settings().tuning().id(),
                                  QStringLiteral("menu-made"), wait);
        QCOMPARE(field->shownText(), QStringLiteral("Menu Made"));
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void dropdownItemsInEnglish() {
        ScreenHarness harness;
        ScreenFixture f(harness, QStringLiteral("en"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        auto* field = f.screen.findChild<LabelledDropdown*>(QStringLiteral("harp-tuning"));
        QVERIFY(field);
        QCOMPARE(field->model().label, QStringLiteral("Tuning"));
        QStringList commands;
        for (const DropdownCommand& command : field->commands()) {
            commands.append(command.text);
        }
        QCOMPARE(commands, (QStringList{QString::fromUtf8("Edit…"), QString::fromUtf8("New…")}));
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
