// The settings sheet and the links on the real screen and root, with fakes behind them.
#include "dropdown_choice.h"
#include "screen_harness.h"

#include "l10n/deployment_settings.h"
#include "presentation/scale_playback.h"
#include "services/url_opener.h"
#include "ui/app/app.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/kit/bottom_sheet.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/link_button.h"
#include "ui/kit/toggle_chip.h"
#include "ui/links/partner_site_link.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/screen_view.h"
#include "ui/screen/transient_message.h"
#include "ui/settings_sheet/settings_content.h"
#include "ui/settings_sheet/support_message.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr int wait = 5000;

// What the URL opener answers, call by call.
struct OpenerScript {
    // yes and no are returned as the result, throws raises an OperationError, and never suspends
    // the opening until answerPending resumes it.
    enum class Answer { yes, no, throws, never };
    // Taken from the front, one for each opening; once the queue is empty every opening answers
    // yes.
    std::deque<Answer> answers;
    // Filled before the answer is chosen, so failed and unanswered openings are listed too.
    QStringList opened;
    // Openings still waiting for their answer.
    std::vector<std::coroutine_handle<>> pending;
    // Answers the waiting openings (no), so that nothing is left suspended.
    void answerPending() {
        // std::exchange empties the list before the first handle runs, so the loop never walks a
        // vector that a resumed coroutine might append to.
        for (const std::coroutine_handle<> handle : std::exchange(pending, {})) {
            handle.resume();
        }
    }
};

// Stands in for the system's URL opener. The script is shared with the test, which can read it
// after the app and this opener have been destroyed.
class ScriptedUrlOpener final : public UrlOpener {
public:
    explicit ScriptedUrlOpener(std::shared_ptr<OpenerScript> script)
        : m_script(std::move(script)) {}
    QCoro::Task<bool> open(const QString& address) override {
        // QCoro starts a task at once, so the address is recorded before the caller gets the task
        // back.
        m_script->opened << address;
        // Copied, not referenced, because pop_front below destroys the element.
        const auto answer =
            m_script->answers.empty() ? OpenerScript::Answer::yes : m_script->answers.front();
        if (!m_script->answers.empty()) {
            m_script->answers.pop_front();
        }
        if (answer == OpenerScript::Answer::throws) {
            // An exception thrown in a coroutine is kept in its task and raised again where the
            // task is awaited, so the caller meets it there.
            throw OperationError(QStringLiteral("нет обработчика"));
        }
        if (answer == OpenerScript::Answer::never) {
            co_await Never{*m_script}; // an answer that does not come
        }
        // Reached by yes, no and a resumed never, which counts as no. After a resumption only the
        // local answer is used, since the opener itself may be gone by then.
        co_return answer == OpenerScript::Answer::yes;
    }

private:
    // An awaitable that always suspends: await_ready says no, await_suspend stores the handle in
    // the script, and control goes back to the caller. The opening then waits for answerPending.
    struct Never {
        OpenerScript& script;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const {
            script.pending.push_back(handle);
        }
        void await_resume() const noexcept {}
    };
    std::shared_ptr<OpenerScript> m_script;
};

// The root on a Russian system, loaded, with the settings sheet opened by its button.
struct Fixture {
    // The harness is only referenced, so a test declares it before the Fixture.
    ScreenHarness& harness;
    std::shared_ptr<OpenerScript> opener = std::make_shared<OpenerScript>();
    // Declared last and so destroyed first, while the script and the harness still exist.
    std::unique_ptr<ReedwiseApp> app;

    explicit Fixture(ScreenHarness& h, bool open = true)
        : harness(h) {
        // A copy of the harness services in which just the URL opener is replaced. The lambda
        // holds the script itself and not this.
        PlatformServices services = harness.services();
        services.createUrlOpener = [script = opener]() -> std::unique_ptr<UrlOpener> {
            return std::make_unique<ScriptedUrlOpener>(script);
        };
        app = std::make_unique<ReedwiseApp>(
            services, [] { return QStringList{QStringLiteral("ru-RU")}; }, harness.parts());
        app->resize(800, 900);
        app->show();
        // The stored settings have to be loaded before the sheet is opened on them.
        QTRY_VERIFY_WITH_TIMEOUT(!state().loading(), wait);
        if (open) {
            screen()->appBar()->settingsButton()->click();
            QVERIFY(sheet());
        }
    }

    ReedwiseScreen* screen() const { return app->screen(); }
    ReedwiseScreenState& state() const { return screen()->state(); }
    BottomSheet* sheet() const { return screen()->settingsSheet(); }
    // Null while no sheet is open. Tests ask for the content again after a language change,
    // because the sheet is rebuilt then and its widgets may be new. The cast relies on the
    // settings sheet holding a SettingsContent.
    SettingsContent* content() const {
        return sheet() ? static_cast<SettingsContent*>(sheet()->content()) : nullptr;
    }
    void choose(LabelledDropdown* dropdown, const QString& item) {
        chooseInDropdown(dropdown, item, wait);
    }
    QString message() const {
        TransientMessage* m = screen()->transientMessage();
        return m->isVisible() ? m->text() : QString();
    }
    QStringList diagramLabels() const {
        QStringList labels;
        // Read from the live diagram at each call, so a list taken after a change shows the new
        // cells.
        for (NoteCell* cell : screen()->findChild<DiagramPanel*>()->shownCells()) {
            labels << cell->look().accessibleLabel;
        }
        return labels;
    }
};

} // namespace

// Tests build a harness and a Fixture of their own, change something and then look at the state,
// the sheet, the diagram or the saved records. Settings are checked at once, while saves, player
// calls, failure messages and animations are waited for.
class TestSettingsSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void systemLanguageShowsRussianAndChoosingItStoresRu() {
        ScreenHarness harness;
        Fixture f(harness);
        // The setting is system, but the dropdown shows the language this resolves to, Russian.
        // Choosing the shown item therefore still changes the setting, from system to ru.
        QCOMPARE(f.state().settings().language(), AppLanguage::system);
        LabelledDropdown* language = f.content()->languageDropdown();
        QCOMPARE(language->shownText(), QStringLiteral("Русский"));
        QCOMPARE(QAccessible::queryAccessibleInterface(language)->text(QAccessible::Name),
                 QStringLiteral("Язык"));
        f.choose(language, QStringLiteral("Русский"));
        QCOMPARE(f.state().settings().language(), AppLanguage::ru);
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, wait);
        QVERIFY(harness.store->landed.last().contains(QStringLiteral("\"language\":\"ru\"")));
        // sheet() stays non-null while the sheet is closing, so open means both that it exists and
        // that it is not closing.
        QVERIFY(f.sheet() && !f.sheet()->closing());
    }

    void englishSwitchesTheWholeInterfaceAndTheOpenSheet() {
        ScreenHarness harness;
        Fixture f(harness);
        BottomSheet* sheet = f.sheet();
        f.choose(f.content()->languageDropdown(), QStringLiteral("English"));
        QCOMPARE(f.sheet(), sheet); // rebuilt in place, still open
        QCOMPARE(f.content()->title()->text(), QStringLiteral("Settings"));
        QCOMPARE(f.content()->languageDropdown()->shownText(), QStringLiteral("English"));
        QCOMPARE(f.content()->registerDropdown()->model().label, QStringLiteral("Register"));
        QCOMPARE(f.content()->chip(DisplaySwitch::onlyScale)->text(),
                 QStringLiteral("Scale notes only"));
        QCOMPARE(f.content()->supportMessage()->plainText(),
                 QStringLiteral("Please support the developer and ") + partnerSiteName() +
                     QStringLiteral("."));
        QCOMPARE(f.content()->versionLabel()->text(), QStringLiteral("Version 1.2.0+7"));
        QCOMPARE(f.screen()->appBar()->bendometerButton()->accessibleName(),
                 QStringLiteral("Bendometer"));
        QVERIFY(f.diagramLabels().contains(QStringLiteral("1, Blow, C4, degree 1, Tonic · T")));
        QTRY_VERIFY_WITH_TIMEOUT(!harness.store->landed.isEmpty(), wait);
        QVERIFY(harness.store->landed.last().contains(QStringLiteral("\"language\":\"en\"")));
    }

    void registerAndSwitchesRebuildTheDiagramWhileTheSheetStaysOpen() {
        ScreenHarness harness;
        Fixture f(harness);
        const QString hole1Blow = QStringLiteral("1, Выдох, C4");
        // filter matches parts of strings, so the words after the pitch do not matter; one match
        // means one such cell.
        QVERIFY(f.diagramLabels().filter(hole1Blow).size() == 1);
        f.choose(f.content()->registerDropdown(), QStringLiteral("High"));
        QCOMPARE(f.state().settings().harpRegister(), HarpRegister::high);
        QCOMPARE(f.content()->registerDropdown()->shownText(), QStringLiteral("High"));
        // High raises the harp by an octave, so hole 1 blow goes from C4 to C5.
        QVERIFY(f.diagramLabels().filter(QStringLiteral("1, Выдох, C5")).size() == 1);
        QVERIFY(f.sheet() && !f.sheet()->closing());

        // Bends off: the bend cells leave the diagram; the chip shows the new state.
        const auto bendCells = [&] { return f.diagramLabels().filter(QStringLiteral("−")).size(); };
        // Without this check, a count of 0 after the click would prove nothing.
        QVERIFY(bendCells() > 0);
        ToggleChip* bends = f.content()->chip(DisplaySwitch::bends);
        QVERIFY(bends->selected());
        bends->click();
        QVERIFY(!f.state().settings().bends());
        QCOMPARE(bendCells(), 0);
        // The chip is fetched again, so the check does not depend on the old widget having
        // survived the change.
        QVERIFY(!f.content()->chip(DisplaySwitch::bends)->selected());
        f.content()->chip(DisplaySwitch::numbers)->click();
        QVERIFY(f.state().settings().numbers());
        QVERIFY(f.sheet() && !f.sheet()->closing());
    }

    // Tab is a third way of labelling: it and degrees exclude each other, and it is stored.
    void tabLabelsTheCellsAndExcludesDegrees() {
        ScreenHarness harness;
        Fixture f(harness);
        ToggleChip* tab = f.content()->chip(DisplaySwitch::tabLabels);
        QCOMPARE(tab->text(), QStringLiteral("Табулатура"));
        QCOMPARE(tab->objectName(), QStringLiteral("show-tab"));
        // Degrees are switched on first, so that there is something for the tab switch to exclude.
        f.content()->chip(DisplaySwitch::numbers)->click();
        QVERIFY(f.state().settings().numbers());
        tab->click();
        QVERIFY(f.state().settings().tabLabels());
        QVERIFY(!f.state().settings().numbers());
        QVERIFY(!f.content()->chip(DisplaySwitch::numbers)->selected());
        QVERIFY(f.content()->chip(DisplaySwitch::tabLabels)->selected());
        // Hole 3 draw on a C harp is B4, and a whole tone lower is A4. The joined list is printed
        // if no label matches.
        QVERIFY2(f.diagramLabels().contains(
                     QStringLiteral("3, вдох, бенд на тон, A4, ступень 6, Нота лада")),
                 qPrintable(f.diagramLabels().join(u'|')));
        // The text searched for begins with a comma and ends with the closing brace: tabLabels has
        // to be the last key of the record. The list is checked for content first, as last() needs
        // an element.
        QTRY_VERIFY_WITH_TIMEOUT(
            !harness.store->landed.isEmpty() &&
                harness.store->landed.last().contains(QStringLiteral(",\"tabLabels\":true}")),
            wait);
        f.content()->chip(DisplaySwitch::numbers)->click();
        QVERIFY(!f.state().settings().tabLabels());
        QVERIFY(f.state().settings().numbers());
        f.choose(f.content()->languageDropdown(), QStringLiteral("English"));
        QCOMPARE(f.content()->chip(DisplaySwitch::tabLabels)->text(), QStringLiteral("Tab"));
    }

    void aChangeStopsTheSoundButTheLanguageDoesNot() {
        ScreenHarness harness;
        Fixture f(harness);
        f.state().playNote(Pitch(67), true); // a held note
        QCOMPARE(f.state().soundingMidi(), std::optional<int>(67));
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        f.choose(f.content()->languageDropdown(), QStringLiteral("English"));
        QCOMPARE(f.state().soundingMidi(), std::optional<int>(67));
        // The count is taken before the change, since earlier stop calls may already be in the
        // list; just a further one proves that the change reached the player.
        const int stops = int(harness.player->calls.count(QStringLiteral("stop")));
        f.content()->chip(DisplaySwitch::overbends)->click();
        QCOMPARE(f.state().soundingMidi(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(harness.player->calls.count(QStringLiteral("stop")) > stops, wait);
    }

    // The same for a scale that plays: the language leaves it running, a register ends it.
    void aChangeStopsTheScaleButTheLanguageDoesNot() {
        ScreenHarness harness;
        Fixture f(harness);
        f.state().toggleScalePlayback(ScalePlaybackDirection::ascending);
        QCOMPARE(f.state().scaleDirection(), std::optional(ScalePlaybackDirection::ascending));
        f.choose(f.content()->languageDropdown(), QStringLiteral("English"));
        QCOMPARE(f.state().scaleDirection(), std::optional(ScalePlaybackDirection::ascending));
        f.choose(f.content()->registerDropdown(), QStringLiteral("High"));
        QCOMPARE(f.state().settings().harpRegister(), HarpRegister::high);
        QCOMPARE(f.state().scaleDirection(), std::nullopt);
    }

    // A screen reader meets only the sheet while it is open, as mouse and Tab do; afterwards
    // the whole screen again.
    void openSheetShieldsTheScreenFromScreenReaders() {
        ScreenHarness harness;
        Fixture f(harness);
        QWidget* view = f.screen()->findChild<ScreenView*>();
        QVERIFY(view);
        // Lists the direct accessible children of the view by object name; going no deeper is
        // enough, since the sheet and the app bar are both at this level.
        const auto names = [view] {
            QStringList found;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view);
            for (int i = 0; i < node->childCount(); ++i) {
                found.append(node->child(i)->object()->objectName());
            }
            return found;
        };
        QCOMPARE(names(), QStringList{f.sheet()->objectName()});
        QVERIFY(!names().contains(QStringLiteral("app-bar")));
        f.sheet()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.sheet(), wait);
        QVERIFY(names().contains(QStringLiteral("app-bar")));
    }

    void versionLine_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("line");
        // The build follows the version after a plus sign, and only if it is not empty; without a
        // version the line stays empty even when there is a build.
        QTest::newRow("with build") << true << "1.2.0"
                                    << "7"
                                    << "Версия 1.2.0+7";
        QTest::newRow("empty build") << true << "1.2.0"
                                     << ""
                                     << "Версия 1.2.0";
        QTest::newRow("empty version") << true << ""
                                       << "7"
                                       << "";
        QTest::newRow("failed") << false << ""
                                << ""
                                << "";
    }
    void versionLine() {
        QFETCH(bool, available);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, line);
        ScreenHarness harness;
        // Set before the Fixture builds the app, which asks for the version. No value stands for a
        // request that failed.
        harness.version =
            available ? std::optional(PackageInfo{QStringLiteral("Reedwise"), version, build})
                      : std::nullopt;
        Fixture f(harness);
        QCOMPARE(f.content()->versionLabel()->text(), line);
        // isVisibleTo looks at the label within its content alone, so the result does not depend
        // on whether the window is shown at this moment. An empty line has to hide the label.
        QCOMPARE(f.content()->versionLabel()->isVisibleTo(f.content()), !line.isEmpty());
        QCOMPARE(f.message(), QString()); // nothing reported
        // A second opening reuses the first answer.
        f.sheet()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.sheet(), wait);
        f.screen()->showSettings();
        QCOMPARE(f.content()->versionLabel()->text(), line);
        QCOMPARE(harness.versionRequests, 1);
    }

    void linksOpenTheirAddressesAndFailuresShowOnlyTheLatestMessage() {
        ScreenHarness harness;
        // Declared outside the inner block so that it outlives the Fixture, and with it the
        // screen, which end at the closing brace.
        std::shared_ptr<OpenerScript> script;
        {
            Fixture f(harness);
            script = f.opener;
            linkOpenings(f);
        }
        // The answer that never came arrives after the screen has gone: nothing happens.
        QCOMPARE(script->pending.size(), std::size_t(1));
        script->answerPending();
    }

private:
    // Under private and not private slots, so Qt Test does not run it as a test of its own.
    static void linkOpenings(Fixture& f) {
        using A = OpenerScript::Answer;
        // One answer for each of the four clicks in order: support yes, footer no, support throws,
        // support never.
        f.opener->answers = {A::yes, A::no, A::throws, A::never};
        LinkButton* support = f.content()->supportMessage()->link();
        QCOMPARE(support->objectName(), QStringLiteral("support-link"));
        QCOMPARE(QAccessible::queryAccessibleInterface(support)->role(), QAccessible::Link);
        support->click();
        QCOMPARE(f.opener->opened, QStringList{supportPageAddress()});
        QCOMPARE(f.message(), QString());

        PartnerSiteLink* footer = f.screen()->findChild<PartnerSiteLink*>();
        footer->link()->click(); // no
        QTRY_COMPARE_WITH_TIMEOUT(
            f.message(),
            QStringLiteral("Не удалось открыть ") + partnerSiteName() + QStringLiteral("."), wait);
        // The failure arrives as an exception this time and has to end in a message as well,
        // replacing the one before.
        support->click(); // throws
        QTRY_COMPARE_WITH_TIMEOUT(f.message(),
                                  QStringLiteral("Не удалось открыть страницу поддержки."), wait);
        QCOMPARE(f.opener->opened.size(), 3);
        QCOMPARE(f.opener->opened.at(1), partnerSiteAddress());
        QVERIFY(f.sheet() && !f.sheet()->closing());
        // An answer that never comes leaves everything working.
        support->click();
        QVERIFY(f.sheet() && !f.sheet()->closing());
        // With the fourth opening still waiting, a switch has to work and the last message stays
        // as it was.
        f.content()->chip(DisplaySwitch::bends)->click();
        QVERIFY(!f.state().settings().bends());
        QCOMPARE(f.message(), QStringLiteral("Не удалось открыть страницу поддержки."));
    }

private slots:
    void closesByButtonBackdropAndEscapeAndGivesFocusBack_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("close button") << 0;
        QTest::newRow("dimmed area") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("dragged down") << 3;
    }
    void closesByButtonBackdropAndEscapeAndGivesFocusBack() {
        QFETCH(int, how);
        ScreenHarness harness;
        // The sheet is opened by a key below and not by the Fixture, so that the settings button
        // holds the focus that must come back at the end.
        Fixture f(harness, false);
        f.app->activateWindow();
        // The focus checks need an active window, as QApplication::focusWidget() is null without
        // one.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QToolButton* settings = f.screen()->appBar()->settingsButton();
        settings->setFocus(Qt::TabFocusReason);
        QTest::keyClick(settings, Qt::Key_Space);
        QVERIFY(f.sheet());
        QVERIFY(f.sheet()->panel()->isAncestorOf(QApplication::focusWidget()));
        // Tab goes round inside the sheet.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(f.sheet()->panel()->isAncestorOf(QApplication::focusWidget()));
        }
        // The panel slides in; positions measured before it reaches its target would be wrong for
        // the drag below.
        QTRY_COMPARE_WITH_TIMEOUT(f.sheet()->panel()->geometry(), f.sheet()->panelTarget(), wait);
        QCOMPARE(f.sheet()->panel()->geometry().bottom(), f.sheet()->rect().bottom());
        if (how == 0) {
            f.content()->closeButton()->click();
        } else if (how == 1) {
            QTest::mouseClick(f.sheet(), Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == 2) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            // A short drag puts it back; one past a third of its height lowers it.
            const QRect panel = f.sheet()->panel()->geometry();
            // The middle of the panel's top edge, 3 pixels down. The events go to the sheet, so
            // the points are in its coordinates, like the panel's geometry.
            const QPoint grip = panel.topLeft() + QPoint(panel.width() / 2, 3);
            QTest::mousePress(f.sheet(), Qt::LeftButton, {}, grip);
            QTest::mouseMove(f.sheet(), grip + QPoint(0, panel.height() / 5));
            // During the drag the panel follows the pointer one to one. A fifth of the height is
            // below the limit of a third: for a panel 300 high that is 60 against 100, and the
            // later drag of 150 is past it.
            QCOMPARE(f.sheet()->panel()->y(), panel.y() + panel.height() / 5);
            QTest::mouseRelease(f.sheet(), Qt::LeftButton, {},
                                grip + QPoint(0, panel.height() / 5));
            QCOMPARE(f.sheet()->panel()->geometry(), panel);
            QVERIFY(!f.sheet()->closing());
            QTest::mousePress(f.sheet(), Qt::LeftButton, {}, grip);
            QTest::mouseMove(f.sheet(), grip + QPoint(0, panel.height() / 2));
            QTest::mouseRelease(f.sheet(), Qt::LeftButton, {},
                                grip + QPoint(0, panel.height() / 2));
            QVERIFY(f.sheet()->closing());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.sheet(), wait);
        QCOMPARE(QApplication::focusWidget(), settings);
        QVERIFY(f.state().settings().bends()); // nothing changed by closing
    }

    void narrowWindowWrapsTheSwitchesAndShrinksTheFooterLink() {
        ScreenHarness harness;
        Fixture f(harness);
        auto lines = [&] {
            // Chips of one row share the same y, so the number of distinct values is the number of
            // rows.
            QSet<int> tops;
            for (auto which :
                 {DisplaySwitch::bends, DisplaySwitch::overbends, DisplaySwitch::numbers,
                  DisplaySwitch::tabLabels, DisplaySwitch::onlyScale}) {
                tops.insert(f.content()->chip(which)->y());
            }
            return tops.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(lines(), 1, wait);
        f.app->resize(300, 900);
        QTRY_VERIFY_WITH_TIMEOUT(lines() > 1, wait);
        for (auto which : {DisplaySwitch::bends, DisplaySwitch::onlyScale}) {
            ToggleChip* chip = f.content()->chip(which);
            // right() is the last column inside the chip, so being less than the parent's width
            // means that nothing is cut off on that side.
            QVERIFY(chip->geometry().right() < chip->parentWidget()->width());
        }
        // The footer link keeps its size while it fits and shrinks, never cut, when it does not.
        LinkButton* link = f.screen()->findChild<PartnerSiteLink*>()->link();
        QCOMPARE(link->textScale(), 1.0);
        // A minimum width could keep the link from being made narrower. At half of its preferred
        // width the scale should be near 0.5, and the bounds leave 0.05 either way.
        link->setMinimumWidth(0);
        link->resize(link->sizeHint().width() / 2, link->height());
        QVERIFY(link->textScale() < 0.55 && link->textScale() > 0.45);
        QCOMPARE(QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name),
                 partnerSiteName());
    }

    void sheetLooksWhiteWithBorderOverTheDimmedScreen() {
        ScreenHarness harness;
        Fixture f(harness);
        // Pixels are compared at the panel's final place, so the slide has to be over.
        QTRY_COMPARE_WITH_TIMEOUT(f.sheet()->panel()->geometry(), f.sheet()->panelTarget(), wait);
        const QImage image = f.app->grab().toImage();
        // With this variable set, the picture is also saved to the path it holds, for looking at.
        // The checks do not depend on it.
        if (qEnvironmentVariableIsSet("SHEET_RENDER")) {
            image.save(qEnvironmentVariable("SHEET_RENDER"));
        }
        // The geometry is used directly as pixel coordinates of the image, which needs the sheet
        // to start at the window's origin and a device pixel ratio of 1.
        const QRect panel = f.sheet()->panel()->geometry();

        // The app bar under the backdrop is darker than its own colour.
        QVERIFY(QColor(image.pixel(200, 10)).lightness() <
                QColor::fromRgba(palette::appBar).lightness() - 40);
        // Colours are opaque ARGB values: two pixels below the top edge the panel is white, while
        // the top row itself is the border.
        QCOMPARE(image.pixel(panel.center().x(), panel.top() + 2), 0xFFFFFFFFu);
        QCOMPARE(image.pixel(panel.center().x(), panel.top()), 0xFF8A9293u);
        // Rounded top corners: the corner pixel is the backdrop, not the sheet.
        QVERIFY(image.pixel(panel.left() + 1, panel.top() + 1) != 0xFFFFFFFFu);
    }
};

QTEST_MAIN(TestSettingsSheet)
#include "test_settings_sheet.moc"
