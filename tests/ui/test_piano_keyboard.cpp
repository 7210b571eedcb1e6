// The piano keyboard: what it draws and announces, how its keys play, and its binding to the
// screen controller.
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "bendometer/pcm_signals.h"
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "presentation/palette.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/piano/piano_keyboard.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTest>

#include <utility>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr int wait = 5000;
constexpr QRgb black = palette::ink;
constexpr QRgb white = palette::white;
constexpr QRgb lit = palette::brickRed;

const QList<ScaleTone> cMajor = scaleDefinitions().at(0).tones(0);

PianoInput inputOf(int low, int high, bool degrees = false,
                   QLocale locale = QLocale(QLocale::Russian, QLocale::Russia)) {
    PianoInput input;
    input.range = PianoRange(low, high);
    input.nameOf = [](Pitch p) { return scalePitchName(p, cMajor); };
    if (degrees) {
        input.degreeOf = [](Pitch p) { return scaleDegreeLabel(p, cMajor, 0); };
    }
    input.locale = locale;
    input.highlightColor = QColor::fromRgba(lit);
    return input;
}

// A shown keyboard of 22 white keys of 30 px whose actions write to a log.
struct Fixture {
    QWidget window;
    PianoKeyboard* keyboard;
    QStringList log;

    explicit Fixture(PianoInput input = inputOf(60, 96)) {
        PianoKeyboard::Actions actions;
        actions.play = [this](Pitch p, bool sustain) {
            log << (sustain ? QStringLiteral("sustain ") : QStringLiteral("play ")) +
                       p.nameWithOctave(p.name(true));
        };
        actions.sustain = [this](Pitch p) {
            log << QStringLiteral("hold ") + p.nameWithOctave(p.name(true));
        };
        actions.release = [this] { log << QStringLiteral("release"); };
        keyboard = new PianoKeyboard(std::move(input), std::move(actions), &window);
        keyboard->setGeometry(0, 0, 660, 80);
        window.resize(660, 80);
        window.show();
    }

    QImage render() const {
        QImage image(keyboard->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        keyboard->render(&image);
        return image;
    }

    QAccessibleInterface* accessible() const {
        return QAccessible::queryAccessibleInterface(keyboard);
    }
    QStringList accessibleNames() const {
        QStringList names;
        QAccessibleInterface* group = accessible();
        for (int i = 0; i < group->childCount(); ++i) {
            names << group->child(i)->text(QAccessible::Name);
        }
        return names;
    }
    QAccessibleInterface* keyNamed(const QString& name) const {
        QAccessibleInterface* group = accessible();
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(QAccessible::Name) == name) {
                return group->child(i);
            }
        }
        return nullptr;
    }
    // The centre of a key as the accessibility service places it, in keyboard coordinates.
    QPoint centreOf(const QString& name) const {
        QAccessibleInterface* key = keyNamed(name);
        return key ? keyboard->mapFromGlobal(key->rect().center()) : QPoint(-1, -1);
    }
};

// Columns within a key's label strip (the bottom 18 px) that hold text ink.
int inkColumns(const QImage& image, const QRect& key, QRgb fill) {
    int columns = 0;
    for (int x = key.left() + 2; x < key.right() - 1; ++x) {
        for (int y = key.bottom() - 18; y < key.bottom() - 3; ++y) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            const QColor f = QColor::fromRgba(fill);
            if (std::abs(c.red() - f.red()) + std::abs(c.green() - f.green()) +
                    std::abs(c.blue() - f.blue()) >
                200) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

// The largest difference of one colour channel between two images of one size.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The keyboard's own paint events as they reach the window, replayed onto one image: each
// region is cleared, as the window's background would be, and painted again.
struct ScreenReplay : QObject {
    PianoKeyboard* keyboard;
    QImage screen;
    QList<QRegion> regions;

    explicit ScreenReplay(PianoKeyboard* k)
        : keyboard(k)
        , screen(k->size(), QImage::Format_ARGB32) {
        screen.fill(Qt::transparent);
        keyboard->render(&screen);
        keyboard->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions << static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    const QImage& replayed() {
        keyboard->removeEventFilter(this);
        for (const QRegion& region : std::exchange(regions, {})) {
            QPainter painter(&screen);
            painter.setClipRegion(region);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillRect(screen.rect(), Qt::transparent);
            painter.end();
            // render() puts the region's corner at the offset given.
            keyboard->render(&screen, region.boundingRect().topLeft(), region);
        }
        keyboard->installEventFilter(this);
        return screen;
    }
};

// The keyboard bound to a loaded controller with fakes behind it.
struct ControllerFixture {
    explicit ControllerFixture(ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("ru")}; })
        , state(
              harness.services(), language, [](AppLanguage) {}, harness.parts()) {
        state.initState();
        keyboard = new PianoKeyboard(state, &window);
        keyboard->setGeometry(0, 0, 700, 80);
        window.resize(700, 80);
        window.show();
    }

    QStringList names() const {
        QStringList names;
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(keyboard);
        for (int i = 0; i < group->childCount(); ++i) {
            names << group->child(i)->text(QAccessible::Name);
        }
        return names;
    }
    QRgb pixelOf(const QString& name) const {
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(keyboard);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(QAccessible::Name) == name) {
                QImage image(keyboard->size(), QImage::Format_ARGB32);
                keyboard->render(&image);
                return image.pixel(keyboard->mapFromGlobal(group->child(i)->rect().center()) +
                                   QPoint(0, 10));
            }
        }
        return 0;
    }

    InterfaceLanguage language;
    ReedwiseScreenState state;
    QWidget window;
    PianoKeyboard* keyboard = nullptr;
};

} // namespace

class TestPianoKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(loadPosterFonts());
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(60);
    }

    void rangeDrawsWhiteAndBlackKeysInPlace() {
        Fixture f;
        if (qEnvironmentVariableIsSet("PIANO_RENDER")) {
            f.render().save(qEnvironmentVariable("PIANO_RENDER"));
        }
        QCOMPARE(f.keyboard->height(), 80);
        QCOMPARE(f.accessible()->childCount(), 37);
        const QImage image = f.render();
        // Across the black keys' band: 22 white key widths, a dark run for every black key.
        int blackRuns = 0;
        bool inBlack = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = image.pixel(x, 30) == black;
            blackRuns += dark && !inBlack;
            inBlack = dark;
        }
        QCOMPARE(blackRuns, 15);
        // Over the E-F and B-C edges (white keys 2|3 and 6|7) there is no black key.
        for (int edge : {3, 7, 10, 14}) {
            QCOMPARE(image.pixel(edge * 30 + 4, 30), white);
            QCOMPARE(image.pixel(edge * 30 - 5, 30), white);
        }
        // Over C-D the black key spans 0.64 of a white key, centred on the edge, 62 % high.
        QCOMPARE(image.pixel(30, 30), black);
        QCOMPARE(image.pixel(30 - 8, 30), black);
        QCOMPARE(image.pixel(30 + 8, 30), black);
        QCOMPARE(image.pixel(30 - 12, 30), white);
        QCOMPARE(image.pixel(26, 47), black);
        QCOMPARE(image.pixel(26, 52), white);
        // Square top corners, rounded bottom ones.
        QCOMPARE(image.pixel(1, 1), white);
        QVERIFY(image.pixel(1, 78) != white);
    }

    void labelsName_data() {
        QTest::addColumn<bool>("degrees");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("names") << false << ru
                               << QStringList{QStringLiteral("C4"), QStringLiteral("Db4"),
                                              QStringLiteral("D4"), QStringLiteral("Eb4")};
        QTest::newRow("degrees, Russian")
            << true << ru
            << QStringList{QStringLiteral("Ступень 1, C4"), QStringLiteral("Ступень ♭2, Db4"),
                           QStringLiteral("Ступень 2, D4"), QStringLiteral("Ступень ♭3, Eb4")};
        QTest::newRow("degrees, English")
            << true << en
            << QStringList{QStringLiteral("Degree 1, C4"), QStringLiteral("Degree ♭2, Db4"),
                           QStringLiteral("Degree 2, D4"), QStringLiteral("Degree ♭3, Eb4")};
    }
    void labelsName() {
        QFETCH(bool, degrees);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        Fixture f(inputOf(60, 96, degrees, locale));
        QCOMPARE(f.accessibleNames().mid(0, 4), expected);
        const QString g4 =
            degrees ? (locale.language() == QLocale::Russian ? QStringLiteral("Ступень 5, G4")
                                                             : QStringLiteral("Degree 5, G4"))
                    : QStringLiteral("G4");
        QVERIFY(f.keyNamed(g4));
        QAccessibleInterface* key = f.keyNamed(g4);
        QCOMPARE(key->role(), QAccessible::Button);
        QCOMPARE(key->childCount(), 0);
    }

    void visibleLabelsCarryOctavesOnlyOnC() {
        Fixture names;
        const QImage image = names.render();
        const int c4 = inkColumns(image, QRect(0, 0, 30, 80), white);
        const int d4 = inkColumns(image, QRect(30, 0, 30, 80), white);
        const int c5 = inkColumns(image, QRect(7 * 30, 0, 30, 80), white);
        QVERIFY2(d4 > 3, "D4 has a label");
        QVERIFY2(c4 > d4 + 4, qPrintable(QStringLiteral("C4 %1, D %2").arg(c4).arg(d4)));
        QVERIFY(c5 > d4 + 4);
        // With degrees every key, the black ones too, shows its degree and no octave.
        Fixture degrees(inputOf(60, 96, true));
        const QImage shown = degrees.render();
        QVERIFY(inkColumns(shown, QRect(0, 0, 30, 80), white) < c4);
        for (const QString& name : degrees.accessibleNames()) {
            const QRect key =
                degrees.keyboard->keyRect(degrees.keyboard->keyAt(degrees.centreOf(name)))
                    .toAlignedRect();
            const bool isBlack = key.height() < 60;
            QVERIFY2(inkColumns(shown, key, isBlack ? black : white) > 2, qPrintable(name));
        }
    }

    void litKeyFollowsTheExactNumber() {
        Fixture f;
        PianoInput input = inputOf(60, 96);
        input.highlightedMidi = 67; // G4
        f.keyboard->setInput(input);
        const QPoint g4 = f.centreOf(QStringLiteral("G4")) + QPoint(0, 10);
        const QPoint g5 = f.centreOf(QStringLiteral("G5")) + QPoint(0, 10);
        QTRY_COMPARE_WITH_TIMEOUT(f.render().pixel(g4), lit, wait);
        QCOMPARE(f.render().pixel(g5), white);
        // The colour changes over 200 ms rather than at once.
        input.highlightedMidi = 79;
        f.keyboard->setInput(input);
        const QRgb between = f.render().pixel(g5);
        QVERIFY(between != lit);
        QTRY_COMPARE_WITH_TIMEOUT(f.render().pixel(g5), lit, wait);
        QCOMPARE(f.render().pixel(g4), white);
        // A lit black key gets white text like a black one, on the lit fill.
        input.highlightedMidi = 61;
        f.keyboard->setInput(input);
        QTRY_COMPARE_WITH_TIMEOUT(f.render().pixel(30, 20), lit, wait);
    }

    void litKeyRepaintsLeaveTheFreshPaint_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("white to white") << 660 << 64 << 67;
        // Keys of a fractional width: edges and outlines fall between pixels.
        QTest::newRow("uneven keys, white to black") << 653 << 64 << 66;
        QTest::newRow("uneven keys, black to white") << 653 << 70 << 72;
        QTest::newRow("uneven keys, lit to none") << 653 << 76 << -1;
        // Every eleventh white key stands at the same place within a pixel as another.
        QTest::newRow("uneven keys in step, white to white") << 784 << 64 << 83;
    }

    // What the window shows after the lit key moves and its colour settles is what a keyboard
    // painted fresh with the new input shows.
    void litKeyRepaintsLeaveTheFreshPaint() {
        QFETCH(int, width);
        QFETCH(int, from);
        QFETCH(int, to);
        PianoInput input = inputOf(60, 96);
        input.highlightedMidi = from;
        Fixture f(input);
        f.keyboard->setGeometry(0, 0, width, 80);
        f.window.resize(width, 80);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCoreApplication::processEvents();
        ScreenReplay replay(f.keyboard);
        input.highlightedMidi = to >= 0 ? std::optional<int>(to) : std::nullopt;
        f.keyboard->setInput(input);

        Fixture fresh(input);
        fresh.keyboard->setGeometry(0, 0, width, 80);
        const QImage expected = fresh.render();
        QTRY_VERIFY_WITH_TIMEOUT(replay.replayed() == expected, wait);
        // The keys the screen copies from what it painted before stay within rounding of
        // keys painted directly, as the printed chart paints them.
        QImage direct(expected.size(), QImage::Format_ARGB32);
        direct.fill(fresh.keyboard->palette().window().color());
        QPainter painter(&direct);
        QList<PianoKeyLook> keys;
        for (int i = 0; i < fresh.keyboard->keyCount(); ++i) {
            keys << fresh.keyboard->key(i);
        }
        PianoKeyboard::paintKeys(painter, QRectF(fresh.keyboard->rect()), keys, {}, 1.0);
        painter.end();
        QVERIFY(largestChannelDifference(direct, expected) <= 2);
    }

    // The keys keep their labels laid out between repaints: new labels show as a keyboard
    // painted fresh with them shows them, at whole and fractional key widths.
    void newLabelsRepaintAsAFreshKeyboard_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("whole key widths") << 660;
        QTest::newRow("fractional key widths") << 653;
    }
    void newLabelsRepaintAsAFreshKeyboard() {
        QFETCH(int, width);
        Fixture f(inputOf(60, 96));
        f.keyboard->setGeometry(0, 0, width, 80);
        f.window.resize(width, 80);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCoreApplication::processEvents();
        ScreenReplay replay(f.keyboard);
        const PianoInput degrees = inputOf(60, 96, true);
        f.keyboard->setInput(degrees);

        Fixture fresh(degrees);
        fresh.keyboard->setGeometry(0, 0, width, 80);
        const QImage expected = fresh.render();
        QTRY_VERIFY_WITH_TIMEOUT(replay.replayed() == expected, wait);
    }

    void pointerPlaysAtPressSustainsOnHoldAndReleases() {
        Fixture f;
        const QPoint a4 = f.centreOf(QStringLiteral("A4")) + QPoint(0, 20);
        QTest::mousePress(f.keyboard, Qt::LeftButton, {}, a4);
        QCOMPARE(f.log, QStringList{QStringLiteral("play A4")});
        QTest::mouseRelease(f.keyboard, Qt::LeftButton, {}, a4);
        QTest::qWait(150);
        QCOMPARE(f.log, QStringList{QStringLiteral("play A4")}); // a tap plays once

        f.log.clear();
        const QPoint cSharp = f.centreOf(QStringLiteral("Db4"));
        QTest::mousePress(f.keyboard, Qt::LeftButton, {}, cSharp);
        QTRY_COMPARE_WITH_TIMEOUT(f.log.size(), 2, wait);
        QCOMPARE(f.log, (QStringList{QStringLiteral("play C#4"), QStringLiteral("hold C#4")}));
        QTest::mouseRelease(f.keyboard, Qt::LeftButton, {}, cSharp);
        QCOMPARE(f.log.last(), QStringLiteral("release"));

        // A pointer lost during a long press releases the note.
        f.log.clear();
        QTest::mousePress(f.keyboard, Qt::LeftButton, {}, a4);
        QTRY_COMPARE_WITH_TIMEOUT(f.log.size(), 2, wait);
        f.keyboard->hide();
        QCOMPARE(f.log.last(), QStringLiteral("release"));
    }

    void keyboardAndAccessibilityPlayTheShortNote() {
        Fixture f;
        QAccessibleInterface* a4 = f.keyNamed(QStringLiteral("A4"));
        QVERIFY(a4->actionInterface());
        QCOMPARE(a4->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        a4->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.log, QStringList{QStringLiteral("play A4")});

        f.log.clear();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.keyboard->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.keyboard, Qt::Key_Right);
        QTest::keyClick(f.keyboard, Qt::Key_Right);
        QTest::keyClick(f.keyboard, Qt::Key_Space);
        QTest::keyClick(f.keyboard, Qt::Key_Left);
        QTest::keyClick(f.keyboard, Qt::Key_Return);
        QCOMPARE(f.log, (QStringList{QStringLiteral("play D4"), QStringLiteral("play C#4")}));
        QCOMPARE(f.accessible()->focusChild()->text(QAccessible::Name), QStringLiteral("Db4"));
        // The focus ring is drawn around the focused key.
        const QImage image = f.render();
        QCOMPARE(image.pixel(30, 1), palette::ink);
    }

    void controllerRangeCoversEveryCellOfTheDiagram() {
        ScreenHarness harness;
        ControllerFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        // Richter in C: C4 to C7, plus the hole-10 overdraw C#7, hidden by default, counted.
        QCOMPARE(f.names().first(), QStringLiteral("C4"));
        QCOMPARE(f.names().last(), QStringLiteral("D7"));
        AppSettings::Changes high;
        high.harpRegister = HarpRegister::high;
        f.state.change(f.state.settings().copyWith(high));
        QCOMPARE(f.names().first(), QStringLiteral("C5"));
        AppSettings::Changes numbers;
        numbers.numbers = true;
        f.state.change(f.state.settings().copyWith(numbers));
        QVERIFY(f.names().contains(QStringLiteral("Ступень 5, G5")));
    }

    void controllerHighlightIsTheSoundingNoteThenTheMetersNote() {
        ScreenHarness harness;
        ControllerFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(f.keyboard);
        QAccessibleInterface* a4 = nullptr;
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(QAccessible::Name) == QStringLiteral("A4")) {
                a4 = group->child(i);
            }
        }
        a4->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.state.soundingMidi(), std::optional<int>(69));
        QTRY_COMPARE_WITH_TIMEOUT(f.pixelOf(QStringLiteral("A4")), lit, wait);
        QCOMPARE(f.pixelOf(QStringLiteral("A5")), white);

        // With the Bendometer open the meter's note, 12 cents flat, is lit in blue.
        f.state.switchSection();
        QTRY_VERIFY_WITH_TIMEOUT(f.state.meter()->listening(), wait);
        QTRY_COMPARE_WITH_TIMEOUT(f.pixelOf(QStringLiteral("A4")), white, wait);
        const double flat = 440.0 * std::pow(2.0, -12.0 / 1200.0);
        int sent = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                harness.recorder->send(
                    toPcm(tone(flat, 24000, 2048, {{1.0, 0.5}}, sent++ * 2048 / 24000.0)));
                return f.state.meter()->pitch().has_value();
            }(),
            wait);
        QCOMPARE(f.state.meter()->pitch()->midi(), 69);
        QTRY_COMPARE_WITH_TIMEOUT(f.pixelOf(QStringLiteral("A4")), palette::accuracyBlue, wait);
        QCOMPARE(f.pixelOf(QStringLiteral("A5")), white);
    }
};

QTEST_MAIN(TestPianoKeyboard)
#include "test_piano_keyboard.moc"
