// The main screen's frame on the offscreen platform: app bar, bands and section switch.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/progress_spinner.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/surface.h"
#include "ui/screen/transient_message.h"
#include "ui/theme/poster_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// Builds the screen at a chosen window size and language and checks the geometry of its bands, the
// colours in a rendered frame, and the texts and enabled state of its buttons. Each test makes a
// ScreenHarness, adjusts it if needed, and only then builds the ScreenFixture, which shows the
// screen at once. Most tests then poll until loading is over, because the scrolling page does not
// exist before that. Clicks go to the widgets, and their effect is read both from the controller
// state and from what the widgets show. The constant is the polling limit in milliseconds.
constexpr auto wait = 5000;

struct ScreenFixture {
    explicit ScreenFixture(ScreenHarness& harness, QSize size = {540, 720},
                           QStringList preferred = {QStringLiteral("ru")})
        : language([preferred] { return preferred; })
        , screen(harness.services(), language, nullptr, harness.parts()) {
        // The size is set before the screen is shown, so the first layout already works with the
        // width and height under test.
        screen.resize(size);
        screen.show();
    }

    // Finds hidden widgets as well as visible ones. A null result therefore means that the widget
    // is not in the tree at all, which the section test relies on.
    template <typename T = QWidget> T* find(const QString& key) const {
        return screen.findChild<T*>(key);
    }
    QToolButton* button(const char* key) const { return find<QToolButton>(QLatin1String(key)); }

    // Stays above the screen, which takes it in its constructor: members are built in this order
    // and destroyed in reverse.
    InterfaceLanguage language;
    ReedwiseScreen screen;
};

// A widget's rectangle in the screen's coordinates.
QRect inScreen(const QWidget* widget, const QWidget* screen) {
    // mapTo() needs the second widget to be an ancestor of the first, so pass the screen that
    // holds the widget.
    return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size());
}

} // namespace

class TestScreenLayout : public QObject {
    Q_OBJECT

private slots:
    void buttonsDisabledWhileLoading();
    void titleAndLeadingPerSection_data();
    void titleAndLeadingPerSection();
    void bandsSpanAWideWindow();
    void footerAtTheBottomOfATallWindow();
    void shortWindowScrollsThePage();
    void soundButtonShowsItsState();
    void newMessageReplacesTheShownOne();
    void holdsAtDoubleTextScale();
};

void TestScreenLayout::buttonsDisabledWhileLoading() {
    ScreenHarness harness;
    // Has to be closed before the fixture is built; otherwise the settings could load before the
    // loading state is checked.
    harness.storeGate->closed = true;
    ScreenFixture f(harness);
    QVERIFY(f.screen.state().loading());
    QVERIFY(f.screen.spinner()->isVisible());
    // There is no page yet while loading, so scrollView() returns null.
    QVERIFY(!f.screen.scrollView());
    for (const char* key : {"open-bendometer", "open-tab", "toggle-sound", "open-settings"}) {
        QVERIFY2(!f.button(key)->isEnabled(), key);
    }
    // Clicks on disabled buttons must leave the state as it was: the Bendometer closed and the
    // sound on.
    QTest::mouseClick(f.button("open-bendometer"), Qt::LeftButton);
    QTest::mouseClick(f.button("toggle-sound"), Qt::LeftButton);
    QVERIFY(!f.screen.state().bendometerOpen());
    QVERIFY(!f.screen.state().muted());

    // Lets the held load finish; the same four buttons must then be enabled.
    harness.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    QVERIFY(!f.screen.spinner()->isVisible());
    QCOMPARE(f.screen.scrollView()->objectName(), QStringLiteral("main-scroll"));
    for (const char* key : {"open-bendometer", "open-tab", "toggle-sound", "open-settings"}) {
        QVERIFY2(f.button(key)->isEnabled(), key);
    }
}

void TestScreenLayout::titleAndLeadingPerSection_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("bendometerTitle");
    // The tags carry a region, so the rows also check that "ru-RU" and "en-US" lead to the Russian
    // and the English texts.
    QTest::newRow("ru") << QStringList{QStringLiteral("ru-RU")} << QStringLiteral("Бендометр");
    QTest::newRow("en") << QStringList{QStringLiteral("en-US")} << QStringLiteral("Bendometer");
}

void TestScreenLayout::titleAndLeadingPerSection() {
    QFETCH(QStringList, preferred);
    QFETCH(QString, bendometerTitle);
    ScreenHarness harness;
    ScreenFixture f(harness, {540, 720}, preferred);
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    AppBar* bar = f.screen.appBar();

    // The diagram's title is the same in both languages; only the Bendometer's title comes from
    // the row.
    QCOMPARE(bar->title()->text(), QStringLiteral("Reedwise"));
    QVERIFY(!f.button("back-to-diagram")->isVisible());
    QVERIFY(f.button("open-bendometer")->isVisible());
    QCOMPARE(f.button("open-bendometer")->accessibleName(), bendometerTitle);
    QVERIFY(f.find(QStringLiteral("selection-surface")));
    // QFontInfo reports the font that is really used, while the QFont would only repeat the
    // requested family even if it were missing.
    QCOMPARE(QFontInfo(bar->title()->font()).family(), QStringLiteral("Oswald"));

    QTest::mouseClick(f.button("open-bendometer"), Qt::LeftButton);
    QVERIFY(f.screen.state().bendometerOpen());
    QCOMPARE(bar->title()->text(), bendometerTitle);
    QVERIFY(f.button("back-to-diagram")->isVisible());
    QVERIFY(!f.button("open-bendometer")->isVisible());
    QVERIFY(f.button("toggle-sound")->isVisible());
    QVERIFY(f.button("open-settings")->isVisible());
    QCOMPARE(f.screen.scrollView()->objectName(), QStringLiteral("bendometer-scroll"));
    QVERIFY(f.find(QStringLiteral("bendometer-surface")));
    // The selection band is gone from the tree, not just hidden, while the harp band is still
    // found and visible.
    QVERIFY(!f.find(QStringLiteral("selection-surface")));
    // The harp band and the footer stay.
    QVERIFY(f.find(QStringLiteral("harp-surface"))->isVisible());
    QVERIFY(f.find(QStringLiteral("footer-surface"))->isVisible());

    QTest::mouseClick(f.button("back-to-diagram"), Qt::LeftButton);
    QVERIFY(!f.screen.state().bendometerOpen());
    QCOMPARE(bar->title()->text(), QStringLiteral("Reedwise"));
    QCOMPARE(f.screen.scrollView()->objectName(), QStringLiteral("main-scroll"));
    // Switching sections can leave microphone work pending; the test waits for it before the
    // screen is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().microphoneSyncPending(), wait);
}

void TestScreenLayout::bandsSpanAWideWindow() {
    ScreenHarness harness;
    ScreenFixture f(harness, {1200, 1400});
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    // The full 1200 pixels also mean that no vertical scroll bar takes any width, which the exact
    // numbers below depend on.
    QTRY_COMPARE_WITH_TIMEOUT(f.screen.scrollView()->viewport()->width(), 1200, wait);

    for (const char* key : {"selection-surface", "harp-surface", "piano-surface"}) {
        auto* band = f.find<Surface>(QLatin1String(key));
        QVERIFY2(band, key);
        QCOMPARE(inScreen(band, &f.screen).left(), 0);
        QCOMPARE(band->width(), 1200);
        // The band fills the window while its content stops at 800 pixels and is centred: (1200 -
        // 800) / 2 gives the left edge of 200.
        const QRect content = inScreen(band->content(), &f.screen);
        QCOMPARE(content.width(), 800);
        QCOMPARE(content.left(), 200);
    }
    QCOMPARE(f.find<Surface>(QStringLiteral("harp-surface"))->backgroundColor(), QColor(Qt::white));
    QCOMPARE(f.find<Surface>(QStringLiteral("selection-surface"))->backgroundColor(),
             QColor(0xF2, 0xF2, 0xF2));
    QCOMPARE(f.find(QStringLiteral("footer-surface"))->width(), 1200);

    // The bands' colours reach the window's edges.
    const QImage frame = f.screen.grab().toImage();
    const QWidget* selection = f.find(QStringLiteral("selection-surface"));
    // Four pixels below the band's top edge. The content starts 200 pixels in, so the first and
    // last columns of this row show only the band's background.
    const int y = inScreen(selection, &f.screen).top() + 4;
    QCOMPARE(frame.pixelColor(0, y), QColor(0xF2, 0xF2, 0xF2));
    QCOMPARE(frame.pixelColor(frame.width() - 1, y), QColor(0xF2, 0xF2, 0xF2));
    QCOMPARE(frame.pixelColor(frame.width() / 2, 4), QColor(0xF2, 0xDF, 0xB5)); // app bar
    // The last pixel row of the bar is height - 1, so this samples the row just above it, inside
    // the rule along the bottom.
    const int rule = f.screen.appBar()->height() - 2;
    QCOMPARE(frame.pixelColor(frame.width() / 2, rule), QColor(0xAA, 0x35, 0x26));
}

void TestScreenLayout::footerAtTheBottomOfATallWindow() {
    ScreenHarness harness;
    ScreenFixture f(harness, {540, 2400});
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    QScrollArea* scroll = f.screen.scrollView();
    // In a window taller than its content the page is stretched to the height of the viewport, and
    // this has to settle before positions are read.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->widget()->height() == scroll->viewport()->height(), wait);
    const QWidget* footer = f.find(QStringLiteral("footer-surface"));
    // Maps the point just below the footer's last row, so it equals the viewport's height exactly
    // when the footer touches the bottom.
    QCOMPARE(footer->mapTo(scroll->widget(), QPoint(0, footer->height())).y(),
             scroll->viewport()->height());
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    // The first band stays at the top, so the spare height goes somewhere between it and the
    // footer.
    QCOMPARE(f.find(QStringLiteral("selection-surface"))->y(), 0);
}

void TestScreenLayout::shortWindowScrollsThePage() {
    ScreenHarness harness;
    ScreenFixture f(harness, {540, 260});
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    QScrollArea* scroll = f.screen.scrollView();
    // The maximum is above zero only when the page is taller than the viewport.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, wait);
    // The app bar is outside the scrolling page.
    QVERIFY(!scroll->widget()->isAncestorOf(f.screen.appBar()));
}

void TestScreenLayout::soundButtonShowsItsState() {
    ScreenHarness harness;
    ScreenFixture f(harness);
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    QToolButton* sound = f.button("toggle-sound");
    QCOMPARE(sound->property("iconName").toString(), QStringLiteral("speaker-on"));
    QCOMPARE(sound->accessibleName(), QStringLiteral("Выключить звук"));
    QVERIFY(sound->isCheckable() && sound->isChecked());
    // Kept to compare with the muted icon: the iconName property alone would not show that the
    // drawn picture changes.
    const QImage on = sound->icon().pixmap(24, 24).toImage();

    QTest::mouseClick(sound, Qt::LeftButton);
    QVERIFY(f.screen.state().muted());
    QCOMPARE(sound->property("iconName").toString(), QStringLiteral("speaker-off"));
    QCOMPARE(sound->accessibleName(), QStringLiteral("Включить звук"));
    QVERIFY(!sound->isChecked());
    QVERIFY(sound->icon().pixmap(24, 24).toImage() != on);

    QTest::mouseClick(sound, Qt::LeftButton);
    QVERIFY(!f.screen.state().muted());
    QCOMPARE(sound->accessibleName(), QStringLiteral("Выключить звук"));
}

void TestScreenLayout::newMessageReplacesTheShownOne() {
    ScreenHarness harness;
    ScreenFixture f(harness);
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
    f.screen.state().notify(QStringLiteral("первое"));
    f.screen.state().notify(QStringLiteral("второе"));
    // Looks for hidden messages too, so a count of one shows that the first message did not leave
    // a second widget behind.
    const auto shown = f.screen.findChildren<TransientMessage*>();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first()->isVisible());
    QCOMPARE(shown.first()->text(), QStringLiteral("второе"));
    // At the bottom of the window.
    QCOMPARE(shown.first()->geometry().bottom(), f.screen.height() - 1 - 8);
    QCOMPARE(shown.first()->displayTime(), std::chrono::milliseconds(4000));

    // Each message goes by itself after the display time, counted from its own start.
    TransientMessage* message = f.screen.transientMessage();
    // Shortens the time so that the test does not have to wait the full four seconds. It is set
    // before the third message, whose display it measures.
    message->setDisplayTime(std::chrono::milliseconds(300));
    QElapsedTimer clock;
    // Starts before the message does, so the elapsed time can never be shorter than the time the
    // message was on show.
    clock.start();
    f.screen.state().notify(QStringLiteral("третье"));
    QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible(), wait);
    QVERIFY(clock.elapsed() >= 300);
}

void TestScreenLayout::holdsAtDoubleTextScale() {
    // The font belongs to the whole application, so it is kept here and put back at the end.
    const QFont original = QApplication::font();
    QFont doubled = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    doubled.setPointSizeF(doubled.pointSizeF() * 2);
    // Set before the screen exists, so the screen is built with the doubled font from the start.
    QApplication::setFont(doubled);
    {
        // The inner block destroys the screen and the harness before the original font returns, so
        // they never see the change back.
        ScreenHarness harness;
        // Tall enough for the doubled page (piano band included) to need no vertical scroll bar.
        ScreenFixture f(harness, {1200, 1800});
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QCOMPARE(f.screen.state().textScale(), 2.0);
        QLabel* title = f.screen.appBar()->title();
        // A title lower than its size hint would have its text cut off.
        QVERIFY(title->height() >= title->sizeHint().height());
        // The bar has to grow with the title and still leave room for the rule.
        QVERIFY(f.screen.appBar()->height() >= title->height() + AppBar::ruleWidth);
        // The filled bands are taller than the window at this scale: a vertical scroll bar may
        // take its width, but nothing is wider than the viewport.
        QWidget* viewport = f.screen.scrollView()->viewport();
        // Allows up to 20 pixels for a vertical scroll bar. The bands are then compared with the
        // viewport's real width and not with 1200.
        QTRY_VERIFY_WITH_TIMEOUT(viewport->width() >= 1200 - 20, wait);
        auto* harp = f.find<Surface>(QStringLiteral("harp-surface"));
        QTRY_COMPARE_WITH_TIMEOUT(harp->width(), viewport->width(), wait);
        // The content width does not grow with the text: it stays at 800 pixels at double scale.
        QCOMPARE(harp->content()->width(), 800);
        auto* selection = f.find<Surface>(QStringLiteral("selection-surface"));
        QCOMPARE(selection->width(), viewport->width());
        QCOMPARE(selection->content()->width(), 800);
    }
    QApplication::setFont(original);
}

// Creates the QApplication that the widgets and fonts need, then runs the slots in the order of
// their declaration.
QTEST_MAIN(TestScreenLayout)
#include "test_screen_layout.moc"
