// The landed screen without a mouse: Tab order, the keyboard-focus ring, every way of working
// the sound toggle, and the splash that keeps the keyboard and screen readers off the
// application beneath it.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "presentation/palette.h"
#include "ui/app/launch_splash.h"
#include "ui/diagram/note_cell.h"
#include "ui/kit/note_button.h"
#include "ui/scale/scale_card_strip.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// Drives a shown ReedwiseScreen with key events, focus changes, clicks and accessibility actions,
// and compares the result with the controller state, the focused widget and rendered pixels. Apart
// from the splash test, each test that needs a screen builds its own ScreenHarness, puts a
// ScreenFixture on it and polls until state().loading() is false before touching the body. The
// harness is declared before the fixture, so the screen is destroyed first. The splash test needs
// no harness: it covers a plain button with LaunchSplash and watches what reaches that button
// before and after the dismissal. The constant is the polling limit in milliseconds.
constexpr auto wait = 5000;

struct ScreenFixture {
    explicit ScreenFixture(ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("ru")}; })
        , screen(harness.services(), language, nullptr, harness.parts()) {
        screen.resize(540, 720);
        screen.show();
        // Keyboard focus needs an active window: until there is one, QApplication::focusWidget()
        // does not report the widget that setFocus() chose.
        QApplication::setActiveWindow(&screen);
    }

    // Looks the button up by its object name, at any depth below the screen. The result is null
    // when no tool button carries the name.
    QToolButton* button(const char* key) const {
        return screen.findChild<QToolButton*>(QLatin1String(key));
    }

    // Members are built in declaration order and the screen's constructor takes the language, so
    // the language has to stay above the screen.
    InterfaceLanguage language;
    ReedwiseScreen screen;
};

// Compares one pixel exactly with the ink colour. rgb() gives an opaque value, so the pixel must
// be opaque too, and a blended edge pixel does not count as a ring.
bool ringAt(const QImage& image, QPoint at) {
    return image.pixel(at) == QColor::fromRgba(palette::ink).rgb();
}

// The left edge of a control's own rendering, one pixel in, at mid height.
bool showsRing(QWidget* control) {
    // grab() renders the widget by itself, so nothing that overlaps it on the screen can change
    // the sampled pixel. In an image 40 pixels high the sample is taken at (1, 20).
    const QImage image = control->grab().toImage();
    return ringAt(image, QPoint(1, image.height() / 2));
}

// The button paints the cell's face, the ring over it.
QWidget* cellFace(NoteButton* button) {
    return button;
}

// The first diagram cell among the screen's focus stops (the selection band comes before it).
NoteButton* firstCellStop(const ReedwiseScreen& screen) {
    for (QWidget* stop : screen.focusStops()) {
        if (auto* cell = qobject_cast<NoteButton*>(stop)) {
            return cell;
        }
    }
    // Null means that no stop is a NoteButton; the tests check for it before they use the cell.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one. A slot with a matching _data function runs once for
// each row, each time with a fresh harness and screen.
class TestScreenKeyboard : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. If the fonts do not load, Qt Test skips all the test functions
    // instead of running them with other fonts.
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void tabGoesAppBarThenTheBodyInReadingOrder() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        // The loaded panels post their new heights; the page is laid out once they are taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QWidget*> stops = f.screen.focusStops();
        // The size checks come before the indexing, because reading a QList past its end is not
        // allowed.
        QVERIFY(stops.size() > 3);
        QCOMPARE(stops[0]->objectName(), QStringLiteral("open-bendometer"));
        QCOMPARE(stops[1]->objectName(), QStringLiteral("open-tab"));
        QCOMPARE(stops[2]->objectName(), QStringLiteral("toggle-sound"));
        QCOMPARE(stops[3]->objectName(), QStringLiteral("open-settings"));
        // Then the selection band in reading order, then the rest of the body: the cells, the
        // piano and the footer link, top line first, left to right within a line; every stop
        // is named for a screen reader.
        const QStringList band{"harp-key",           "harp-tuning",  "harp-position",
                               "melody-key",         "melody-scale", "show-slider",
                               "play-scale-reverse", "scale-cards",  "play-scale"};
        QVERIFY(stops.size() > 4 + band.size());
        for (qsizetype i = 0; i < band.size(); ++i) {
            QCOMPARE(stops[4 + i]->objectName(), band[i]);
        }
        // With nine band names this is 12, the index of play-scale, the last stop of the band. The
        // walk below therefore also checks that what follows the band lies after it in reading
        // order.
        const qsizetype firstCell = 3 + band.size();
        // Lies above and left of the whole screen, so the first stop compared always passes.
        QPoint previous(-1, -1);
        int cells = 0;
        for (qsizetype i = firstCell; i < stops.size(); ++i) {
            const QPoint at = stops[i]->mapTo(&f.screen, QPoint(0, 0));
            // Two stops share a line only when their top edges are equal. After a stop at (10,
            // 200), one at (60, 200) or (10, 240) passes, and one at (5, 200) fails.
            QVERIFY2(at.y() > previous.y() || (at.y() == previous.y() && at.x() > previous.x()),
                     qPrintable(stops[i]->objectName()));
            // A name may be set on the widget or come only from its accessible interface; either
            // one is enough.
            QVERIFY2(!stops[i]->accessibleName().isEmpty() ||
                         !QAccessible::queryAccessibleInterface(stops[i])
                              ->text(QAccessible::Name)
                              .isEmpty(),
                     qPrintable(stops[i]->objectName()));
            cells += qobject_cast<NoteButton*>(stops[i]) ? 1 : 0;
            previous = at;
        }
        // Shows that the walk really passed through the diagram and did not succeed on a nearly
        // empty body.
        QVERIFY(cells > 20);
        // Tab walks exactly those stops and comes round; the body's scroll view is none. The
        // scale cards are one stop, entered at the first card; the arrows walk the cards.
        stops[0]->setFocus(Qt::TabFocusReason);
        // Runs one step past the last index to test the wrap: with 40 stops, step 40 expects
        // stops[40 % 40], which is the first one again.
        for (qsizetype i = 1; i <= stops.size(); ++i) {
            if (auto* cards = qobject_cast<ScaleCardStrip*>(QApplication::focusWidget())) {
                QCOMPARE(cards->focusedCard(), 0);
                // Moves to the second card before Tab is pressed, so the next check also shows
                // that Tab leaves the strip from there and does not go on to another card.
                QTest::keyClick(cards, Qt::Key_Right);
                QCOMPARE(cards->focusedCard(), 1);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), stops[i % stops.size()]);
        }
        // The loop ended on the first stop, so one step back has to wrap to the last.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), stops.last());
        QCOMPARE(f.screen.scrollView()->focusPolicy(), Qt::NoFocus);
    }

    // The focus reason decides whether the ring shows, so the test passes the reason to setFocus()
    // itself instead of producing it with real clicks and Tab presses.
    void ringOnlyForKeyboardFocus() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        const QList<QWidget*> stops = f.screen.focusStops();
        QToolButton* sound = f.button("toggle-sound");
        NoteButton* cell = firstCellStop(f.screen);
        QVERIFY(cell);
        QVERIFY(!showsRing(sound));
        QVERIFY(!showsRing(cellFace(cell)));

        sound->setFocus(Qt::TabFocusReason);
        QVERIFY(showsRing(sound));
        cell->setFocus(Qt::TabFocusReason);
        QVERIFY(!showsRing(sound));
        QVERIFY(showsRing(cellFace(cell)));

        // Focus that a click gives shows nothing; a key used there shows the ring again.
        sound->setFocus(Qt::MouseFocusReason);
        QVERIFY(!showsRing(sound));
        QVERIFY(!showsRing(cellFace(cell)));
        // Shift neither moves the focus nor presses the button, so the ring can only come back
        // because a key was used.
        QTest::keyClick(sound, Qt::Key_Shift);
        QVERIFY(showsRing(sound));
    }

    void soundToggleWorksEveryWay_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << QStringLiteral("click");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("return") << QStringLiteral("return");
        QTest::newRow("keypad enter") << QStringLiteral("enter");
        QTest::newRow("screen reader toggle") << QStringLiteral("toggle");
        QTest::newRow("shortcut") << QStringLiteral("shortcut");
    }
    void soundToggleWorksEveryWay() {
        QFETCH(QString, how);
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QToolButton* sound = f.button("toggle-sound");
        sound->setFocus(Qt::TabFocusReason);
        // One press of the toggle in the way the row names. It is called twice, so each way has to
        // mute and also to unmute.
        const auto work = [&] {
            if (how == QLatin1String("click")) {
                QTest::mouseClick(sound, Qt::LeftButton);
            } else if (how == QLatin1String("space")) {
                QTest::keyClick(sound, Qt::Key_Space);
            } else if (how == QLatin1String("return")) {
                QTest::keyClick(sound, Qt::Key_Return);
            } else if (how == QLatin1String("enter")) {
                // The keypad's Enter is a key of its own, different from Return, and carries the
                // keypad modifier.
                QTest::keyClick(sound, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (how == QLatin1String("shortcut")) {
                // Sent to the screen and not to the button, because the shortcut must not depend
                // on the button having focus.
                QTest::keySequence(&f.screen, AppBar::soundKeys());
            } else {
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(sound);
                // Inside the lambda a failed check returns from the lambda only; the test is
                // marked as failed, but its later lines still run.
                QVERIFY(node && node->actionInterface());
                QVERIFY(node->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::toggleAction()));
                node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
        };
        work();
        // The button is checked while the sound is on. Its accessible name says what the next
        // press will do, so once muted it offers to turn the sound on.
        QVERIFY(f.screen.state().muted());
        QVERIFY(!sound->isChecked());
        QCOMPARE(sound->accessibleName(), QStringLiteral("Включить звук"));
        QCOMPARE(sound->property("iconName").toString(), QStringLiteral("speaker-off"));
        work();
        QVERIFY(!f.screen.state().muted());
        QVERIFY(sound->isChecked());
        QCOMPARE(sound->accessibleName(), QStringLiteral("Выключить звук"));
    }

    // One key opens and closes the Bendometer from anywhere on the screen; it and the sound
    // key show in the buttons' tooltips and accessible descriptions, and neither is one of
    // Qt's standard keys.
    void shortcutsOpenTheBendometerAndToggleTheSound() {
        const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
        for (int i = 0; i < standard.keyCount(); ++i) {
            // The loop counts positions in the enum, and value(i) turns a position into the key's
            // real value, since the two need not be equal.
            const auto key = QKeySequence::StandardKey(standard.value(i));
            // Gives the bindings of the platform the test runs on, so a clash that exists only on
            // another platform shows up only there.
            const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
            QVERIFY2(!bindings.contains(AppBar::bendometerKeys()), standard.key(i));
            QVERIFY2(!bindings.contains(AppBar::soundKeys()), standard.key(i));
        }
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        // NativeText writes the keys in the platform's own notation, so the expected texts are
        // built from it and not spelled out.
        const QString bendometerKeys = AppBar::bendometerKeys().toString(QKeySequence::NativeText);
        const QString soundKeys = AppBar::soundKeys().toString(QKeySequence::NativeText);
        QToolButton* open = f.button("open-bendometer");
        QCOMPARE(open->toolTip(), QStringLiteral("Бендометр (%1)").arg(bendometerKeys));
        QCOMPARE(open->accessibleDescription(),
                 QStringLiteral("Сочетание клавиш: %1").arg(bendometerKeys));
        QCOMPARE(f.button("toggle-sound")->toolTip(),
                 QStringLiteral("Выключить звук (%1)").arg(soundKeys));
        QVERIFY(f.button("toggle-sound")->accessibleDescription().endsWith(soundKeys));

        NoteButton* cell = firstCellStop(f.screen);
        QVERIFY(cell);
        cell->setFocus(Qt::TabFocusReason);
        // The focus sits on a diagram cell, so the key has to work from deep inside the body and
        // not just from the app bar.
        QTest::keySequence(QApplication::focusWidget(), AppBar::bendometerKeys());
        QVERIFY(f.screen.state().bendometerOpen());
        QToolButton* back = f.button("back-to-diagram");
        QTRY_VERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), QStringLiteral("Назад (%1)").arg(bendometerKeys));
        QTest::keySequence(&f.screen, AppBar::bendometerKeys());
        QVERIFY(!f.screen.state().bendometerOpen());

        // The open settings sheet covers the screen: the keys do nothing beneath it.
        f.screen.showSettings();
        // The sheet must really be open here, or the unchanged state below would prove nothing
        // about it.
        QVERIFY(f.screen.settingsSheet());
        QTest::keySequence(QApplication::focusWidget(), AppBar::bendometerKeys());
        QTest::keySequence(QApplication::focusWidget(), AppBar::soundKeys());
        QVERIFY(!f.screen.state().bendometerOpen());
        QVERIFY(!f.screen.state().muted());
        f.screen.settingsSheet()->close();
        // Waits until the sheet is gone, so that the next key meets an uncovered screen. That key
        // then mutes, which shows that the sheet was what held the shortcut back.
        QTRY_VERIFY(!f.screen.settingsSheet());
        QTest::keySequence(&f.screen, AppBar::soundKeys());
        QVERIFY(f.screen.state().muted());
    }

    void settingsButtonIsNamed() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QAccessibleInterface* node =
            QAccessible::queryAccessibleInterface(f.button("open-settings"));
        // Reads the name through the accessible interface, as a screen reader does, and not from
        // the widget's property.
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Настройки"));
    }

    void cellPlaysOnEnter() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        NoteButton* cell = firstCellStop(f.screen);
        QVERIFY(cell);
        cell->setFocus(Qt::TabFocusReason);
        // The key goes straight to the cell, and exactly one note must reach the scripted player.
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
    }

    void splashShieldsTheApplicationBeneath() {
        auto* child = new QWidget;
        auto* beneath = new QPushButton(QStringLiteral("beneath"), child);
        // Lets the button take focus by Tab and by click, so its own policy cannot be the reason
        // why it stays without focus below.
        beneath->setFocusPolicy(Qt::StrongFocus);
        QSignalSpy clicks(beneath, &QPushButton::clicked);
        LaunchSplash splash(child);
        QSignalSpy dismissed(&splash, &LaunchSplash::dismissed);
        splash.resize(300, 400);
        splash.show();
        QApplication::setActiveWindow(&splash);
        QVERIFY(QTest::qWaitForWindowExposed(&splash));

        QVERIFY(splash.splashVisible());
        // isEnabled() is also false when an ancestor is disabled, so this holds whichever widget
        // above the button is switched off.
        QVERIFY(!beneath->isEnabled());
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&splash);
        // While the splash shows, the cover is the only accessible child, so a screen reader finds
        // no way to the button.
        QCOMPARE(root->childCount(), 1);
        QCOMPARE(root->child(0)->object(), splash.cover());
        QCOMPARE(QApplication::focusWidget(), splash.cover());
        QTest::keyClick(&splash, Qt::Key_Tab);
        // Space goes to whatever has the focus after Tab. If Tab had reached the button, this
        // would click it and the spy would count it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Aims at the place where the button lies, but through the cover.
        QTest::mouseClick(splash.cover(), Qt::LeftButton, {}, beneath->geometry().center());
        QCOMPARE(clicks.count(), 0);
        QVERIFY(!beneath->hasFocus());

        QTRY_COMPARE_WITH_TIMEOUT(dismissed.count(), 1, wait);
        QVERIFY(beneath->isEnabled());
        QVERIFY(!splash.cover());
        bool childAnnounced = false;
        // Searches all the children, since the position of the uncovered child is not part of what
        // is tested.
        for (int i = 0; i < root->childCount(); ++i) {
            childAnnounced = childAnnounced || root->child(i)->object() == child;
        }
        QVERIFY(childAnnounced);
    }
};

// Creates the QApplication and runs the slots. The class has Q_OBJECT in a .cpp file, so the
// generated .moc file has to be included after it.
QTEST_MAIN(TestScreenKeyboard)
#include "test_screen_keyboard.moc"
