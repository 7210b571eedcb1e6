// The selection controls as a passive panel (plain input, recorded choices) and on the real
// controller (a stored record read leniently).
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "l10n/music_texts.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/toggle_chip.h"
#include "ui/scale/scale_panel.h"
#include "ui/selection/selection_controls.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QtTest>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// Limit in milliseconds for waiting on the asynchronous load and save. The macros poll and go on
// as soon as the condition holds, so only a failure takes the full time.
constexpr auto wait = 5000;

// The controls alone in a window, fed with a fixed input. A choice is just appended to changes;
// the new settings reach the controls when a test hands them to setInput. The callback holds this,
// so a Panel has to stay where it was built.
struct Panel {
    explicit Panel(SelectionInput input, int windowWidth = 800) {
        // The window becomes the parent and deletes the controls with itself; nullptr stands for
        // no scale panel.
        controls = new SelectionControls(
            std::move(input), SelectionActions{[this](const AppSettings& s) { changes.append(s); }},
            nullptr, &window);
        window.resize(windowWidth, 300);
        // No layout manages the window, so the geometry is set by hand, with 8 pixels free at the
        // left and right: an 800 window gives controls 784 wide.
        controls->setGeometry(8, 8, windowWidth - 16, controls->sizeHint().height());
        window.show();
    }
    LabelledDropdown* dropdown(const char* key) const {
        return controls->dropdown(QLatin1String(key));
    }
    // Opens the dropdown's menu and chooses the item with the given text.
    void choose(const char* key, const QString& text) {
        // QVERIFY and QFAIL return only from this function. After a failed choice the calling test
        // runs on, already marked as failed.
        LabelledDropdown* box = dropdown(key);
        box->openMenu();
        QVERIFY(box->menu());
        for (QAction* action : box->menu()->actions()) {
            if (action->text() == text) {
                // Nothing of the menu is touched after trigger, because the choice may close or
                // rebuild it.
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no item ") + text));
    }

    QWidget window;
    SelectionControls* controls = nullptr;
    QList<AppSettings> changes;
};

SelectionInput inputWith(const AppSettings& settings, double textScale = 1.0,
                         QLocale locale = QLocale(QLocale::Russian, QLocale::Russia)) {
    return SelectionInput{settings, std::move(locale), textScale};
}

} // namespace

// The Panel tests take each step by hand: a choice appears in changes, and setInput then shows its
// result. The last test puts the controls on the real state, where a choice comes back to them
// without such help.
class TestSelectionControls : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots; if the fonts do not load, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    // The closed fields: the key names, the short tuning label, the position number.
    void closedFieldsShowTheSelection_data() {
        QTest::addColumn<int>("tuningIndex");
        QTest::addColumn<QString>("tuningShown");
        for (int i = 0; i < harpTunings().size(); ++i) {
            const QString& name = harpTunings()[i].displayName();
            QString shown = name;
            if (i == 0) {
                shown = QStringLiteral("Richter");
            } else if (name.startsWith(QStringLiteral("Solo"))) {
                // A Solo tuning is told apart by its number of holes: 12 holes give "Solo (12)".
                shown = QStringLiteral("Solo (%1)").arg(harpTunings()[i].holes());
            }
            QTest::newRow(qPrintable(harpTunings()[i].id())) << i << shown;
        }
    }
    void closedFieldsShowTheSelection() {
        QFETCH(int, tuningIndex);
        QFETCH(QString, tuningShown);
        Panel p(inputWith(AppSettings().copyWith(
            {.keys = KeySelection(9, 2), .tuningIndex = tuningIndex, .scaleIndex = 2})));
        QCOMPARE(p.dropdown("harp-key")->shownText(), QStringLiteral("A"));
        QCOMPARE(p.dropdown("harp-tuning")->shownText(), tuningShown);
        QCOMPARE(p.dropdown("harp-position")->shownText(), QStringLiteral("2"));
        // The tonic is not part of the input but follows from harp key and position: A is 9,
        // position 2 adds 7, and 16 mod 12 = 4 is E.
        QCOMPARE(p.dropdown("melody-key")->shownText(), QStringLiteral("E"));
        QCOMPARE(p.dropdown("melody-scale")->shownText(),
                 scaleName(scaleDefinitions()[2], QLocale(QLocale::Russian, QLocale::Russia)));
        // Announced by their labels.
        QCOMPARE(QAccessible::queryAccessibleInterface(p.dropdown("harp-position"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Позиция"));
    }

    // Choosing the selected item still hands over the settings: the controller then stops
    // the sound and saves.
    void choosingTheSelectedItemStillChanges() {
        const AppSettings settings = AppSettings().copyWith({.keys = KeySelection(0, 2)});
        Panel p(inputWith(settings));
        p.choose("harp-position", QStringLiteral("2 (G)"));
        QCOMPARE(p.changes, QList<AppSettings>{settings});
        p.choose("melody-key", QStringLiteral("D"));
        QCOMPARE(p.changes.size(), 2);
        // The controls still hold the first input, C harp and position 2. D is 2 = 14 mod 12, two
        // fifths above C, so the position becomes 3.
        QCOMPARE(p.changes.last().keys(), KeySelection(0, 3));
    }

    // A new harp key relabels the position items at the next build.
    void rebuildRelabelsThePositions() {
        Panel p(inputWith(AppSettings()));
        p.choose("harp-key", QStringLiteral("G"));
        QCOMPARE(p.changes.size(), 1);
        QCOMPARE(p.changes.last().keys(), KeySelection(7, 1));
        // Feeds the recorded choice back in. On a G harp (7) position 2 is 14 mod 12 = 2, D, and
        // position 1 is G itself.
        p.controls->setInput(inputWith(p.changes.last()));
        QCOMPARE(p.dropdown("harp-position")->model().items.at(1).text, QStringLiteral("2 (D)"));
        QCOMPARE(p.dropdown("melody-key")->shownText(), QStringLiteral("G"));
    }

    void tuningMenuWidthFollowsTheWindow_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<int>("menuWidth");
        QTest::newRow("wide") << 800 << 1.0 << 360;
        QTest::newRow("narrow") << 330 << 1.0 << 314;
        // Scale 2 asks for 720, but the window leaves only 700 - 16 = 684.
        QTest::newRow("large text") << 700 << 2.0 << 684;
    }
    void tuningMenuWidthFollowsTheWindow() {
        QFETCH(int, windowWidth);
        QFETCH(double, textScale);
        QFETCH(int, menuWidth);
        Panel p(inputWith(AppSettings(), textScale), windowWidth);
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        LabelledDropdown* tuning = p.dropdown("harp-tuning");
        QCOMPARE(tuning->model().menuWidth, std::optional<int>(menuWidth));
        tuning->openMenu();
        QTRY_VERIFY(tuning->menu() && tuning->menu()->isVisible());
        QCOMPARE(tuning->menu()->width(), menuWidth);
        tuning->menu()->close();
        // A narrower window narrows the menu.
        p.window.resize(300, 300);
        // The window now leaves 300 - 16 = 284, less than the width in any row, so min gives 284
        // each time.
        QTRY_COMPARE(tuning->model().menuWidth, std::optional<int>(std::min(menuWidth, 284)));
    }

    // In a 360-px window every menu opens inside the window, and the harp-key, tonic and
    // position menus are exactly as wide as their fields.
    void menusFitTheWindowAndTheirFields() {
        Panel p(inputWith(AppSettings()), 360);
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        // A menu is a window of its own with its geometry in screen coordinates, so the window's
        // rectangle is mapped to the screen before the two are compared.
        const QRect window(p.window.mapToGlobal(QPoint(0, 0)), p.window.size());
        for (const char* key :
             {"harp-key", "harp-tuning", "harp-position", "melody-key", "melody-scale"}) {
            LabelledDropdown* box = p.dropdown(key);
            box->openMenu();
            QTRY_VERIFY(box->menu() && box->menu()->isVisible());
            QMenu* menu = box->menu();
            const QRect at = menu->geometry();
            QVERIFY2(
                window.left() <= at.left() && at.right() <= window.right(),
                qPrintable(QStringLiteral("%1: %2..%3").arg(key).arg(at.left()).arg(at.right())));
            // A model without menuWidth leaves the menu as wide as its field. Where a width is
            // set, as for the tuning, only the fit in the window is checked.
            if (!box->model().menuWidth) {
                QCOMPARE(menu->width(), box->width());
            }
            menu->close();
            // menu() may become null only some time after closing. Waiting for it keeps two menus
            // from being open at once.
            QTRY_VERIFY(!box->menu());
        }
    }

    void fixedWidthsFollowTheTextScale_data() {
        QTest::addColumn<double>("textScale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
    }
    void fixedWidthsFollowTheTextScale() {
        QFETCH(double, textScale);
        Panel p(inputWith(AppSettings(), textScale));
        // Rounded products: at scale 1.5 a key field is 114 wide and the position field 120.
        QCOMPARE(p.dropdown("harp-key")->width(), qRound(76 * textScale));
        QCOMPARE(p.dropdown("harp-position")->width(), qRound(80 * textScale));
        QCOMPARE(p.dropdown("melody-key")->width(), qRound(76 * textScale));
        QCOMPARE(p.controls->sliderChip()->width(), qRound(76 * textScale));
        // The tuning and scale fields take the rest of their rows, 8 apart.
        QCOMPARE(p.dropdown("harp-tuning")->geometry().left(),
                 p.dropdown("harp-key")->geometry().right() + 1 + 8);
        // QRect::right() is the last column inside the rectangle, hence + 1 for the first one
        // outside and + 8 for the gap.
        QCOMPARE(p.dropdown("harp-tuning")->geometry().right() + 1 + 8,
                 p.dropdown("harp-position")->geometry().left());
        QCOMPARE(p.dropdown("melody-scale")->geometry().right(),
                 p.dropdown("harp-position")->geometry().right());
        QCOMPARE(p.dropdown("melody-key")->geometry().top(),
                 p.dropdown("harp-key")->geometry().bottom() + 1 + 8);
    }

    void sliderChipTogglesTheSlider() {
        Panel p(inputWith(AppSettings()));
        ToggleChip* chip = p.controls->sliderChip();
        QCOMPARE(chip->objectName(), QStringLiteral("show-slider"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(chip);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Слайдер"));
        QVERIFY(!chip->selected());
        // Toggles through the accessibility action, the way a screen reader does, instead of a
        // mouse click.
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(p.changes.size(), 1);
        QVERIFY(p.changes.last().slider());
        // The chip takes its state from the new input. The same pointer is used afterwards, so
        // setInput has to update the chip in place and not replace it.
        p.controls->setInput(inputWith(p.changes.last()));
        QVERIFY(chip->selected());
    }

    // Tab walks the band in reading order, the scale panel last although it was made first.
    void tabWalksTheBandInReadingOrder() {
        QWidget window;
        // By default Qt's Tab order is the order of creation, which would put the scale panel
        // first; the controls have to set the order themselves.
        auto* scale = new ScalePanel(ScalePanelInput{}, {});
        auto* controls = new SelectionControls(inputWith(AppSettings()), {}, scale, &window);
        window.resize(800, 300);
        controls->setGeometry(0, 0, 800, controls->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        controls->dropdown(QStringLiteral("harp-key"))->setFocus(Qt::TabFocusReason);
        QStringList order;
        for (int i = 0; i < 8; ++i) {
            // The name is noted before each Tab, so the list starts at the harp key and the target
            // of the eighth press is left unchecked.
            order.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"harp-key", "harp-tuning", "harp-position", "melody-key",
                              "melody-scale", "show-slider", "play-scale-reverse", "scale-cards"}));
    }

    void englishLabels() {
        Panel p(inputWith(AppSettings(), 1.0, QLocale(QLocale::English, QLocale::UnitedStates)));
        QStringList labels;
        for (const char* key :
             {"harp-key", "harp-tuning", "harp-position", "melody-key", "melody-scale"}) {
            labels.append(p.dropdown(key)->model().label);
        }
        QCOMPARE(labels, (QStringList{"Harp", "Tuning", "Position", "Tonic", "Scale"}));
        QCOMPARE(p.dropdown("melody-scale")->shownText(), QStringLiteral("Ionian · major"));
        QCOMPARE(QAccessible::queryAccessibleInterface(p.controls->sliderChip())
                     ->text(QAccessible::Name),
                 QStringLiteral("Slider"));
    }

    // A hand-edited record whose indices and position are out of range: the controls show
    // the defaults of those fields and keep the rest.
    void handEditedRecordShowsValidSelections() {
        ScreenHarness harness;
        // The adjacent raw strings form one JSON text. Harp key 7 (G) is valid and stays; position
        // 13, the unknown tuning and scale 42 each fall back to a default: 1, Richter and Ionian.
        harness.store->stored = QStringLiteral(
            R"({"version":1,"language":"ru","harpKey":7,"position":13,"tuning":"no-such",)"
            R"("scale":42})");
        InterfaceLanguage language([] { return QStringList{QStringLiteral("ru")}; });
        ReedwiseScreenState state(
            harness.services(), language, [](AppLanguage) {}, harness.parts());
        state.initState();
        // Loading is asynchronous; the controls are built only when the record has been read.
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), wait);
        // Declared after state, so it is destroyed first and takes the controls along before the
        // state they refer to goes.
        QWidget window;
        auto* controls = new SelectionControls(state, &window);
        window.resize(800, 300);
        window.show();
        QCOMPARE(controls->dropdown(QStringLiteral("harp-key"))->shownText(), QStringLiteral("G"));
        QCOMPARE(controls->dropdown(QStringLiteral("harp-position"))->shownText(),
                 QStringLiteral("1"));
        QCOMPARE(controls->dropdown(QStringLiteral("harp-tuning"))->shownText(),
                 QStringLiteral("Richter"));
        QCOMPARE(controls->dropdown(QStringLiteral("melody-scale"))->shownText(),
                 QStringLiteral("Ионийский · мажор"));
        QCOMPARE(controls->dropdown(QStringLiteral("melody-key"))->shownText(),
                 QStringLiteral("G"));
        // A choice on the controller goes through change: the band follows it.
        LabelledDropdown* position = controls->dropdown(QStringLiteral("harp-position"));
        position->openMenu();
        // Item 1 is the second position; G (7) + 7 = 14, mod 12 = 2, makes the tonic D. The two
        // checks below do not wait, so the controls have to follow the change at once.
        position->menu()->actions().at(1)->trigger();
        QCOMPARE(state.settings().keys(), KeySelection(7, 2));
        QCOMPARE(controls->dropdown(QStringLiteral("melody-key"))->shownText(),
                 QStringLiteral("D"));
        QVERIFY(qobject_cast<ScalePanel*>(controls->scalePanel()));
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, wait);
    }
};

QTEST_MAIN(TestSelectionControls)
#include "test_selection_controls.moc"
