// The diagram panel on the real screen controller, with a scripted player and fake timers.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/diagram/note_cell_face.h"
#include "ui/kit/note_button.h"
#include "ui/theme/poster_theme.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

using namespace std::chrono_literals;
using namespace reedwise;
using namespace reedwise::test;

namespace {

// Milliseconds, as an upper bound: the QTRY macros return as soon as their condition holds, so a
// passing run does not spend this time.
constexpr auto wait = 5000;
// The opaque alpha byte matters, because whole ARGB values read from an image are compared with
// it.
constexpr QRgb red = 0xFFAA3526;

// Joins the harness, the screen state and a shown panel. The order of the members counts: the
// state is built with the language, so that comes first, and destruction runs backwards, so the
// window takes its child panel down before the state the panel was built on. The harness is passed
// in and has to outlive the fixture.
struct Fixture {
    explicit Fixture(ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("ru")}; })
        , state(
              harness.services(), language, [](AppLanguage) {}, harness.parts()) {
        // Starts the loading that the cases wait out before they touch a button.
        state.initState();
        panel = new DiagramPanel(state, &window);
        window.resize(800, 600);
        panel->resize(800, panel->height());
        window.show();
    }

    // Finds the button by object name. Cell ids hold a hole counted from 0, a row and a step, so
    // "3-draw-0" is draw on hole 4.
    NoteButton* button(const char* cellId) const {
        return panel->findChild<NoteButton*>(QStringLiteral("harp-note-") + QLatin1String(cellId));
    }
    NoteCell* cell(const char* cellId) const { return panel->cellView(QLatin1String(cellId)); }

    // Renders the whole panel and reads the top pixel row of one cell, leaving out 4 pixels at
    // either end for the corners. The image is filled first because a new QImage holds undefined
    // pixels.
    QList<QRgb> topEdge(const char* cellId) const {
        QImage image(panel->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        panel->render(&image);
        NoteCell* view = cell(cellId);
        QList<QRgb> colours;
        for (int x = 4; x < view->surfaceRect().width() - 4; ++x) {
            colours << image.pixel(
                view->mapTo(panel, view->surfaceRect().topLeft() + QPoint(x, 0)));
        }
        return colours;
    }

    InterfaceLanguage language;
    ReedwiseScreenState state;
    QWidget window;
    DiagramPanel* panel = nullptr;
};

} // namespace

class TestDiagramController : public QObject {
    Q_OBJECT
private slots:
    // The short press-and-hold time of 60 ms is set once for the application, before any button
    // exists.
    void initTestCase() {
        QVERIFY(loadPosterFonts());
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(60);
    }

    void tapPlaysExactlyOneShortNote() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        NoteButton* button = f.button("3-draw-0");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        // The file name carries the pitch and whether the note is sustained: a tap asks for the
        // short form, false, and a hold later asks for true.
        QCOMPARE(harness.player->played(), QStringList{QStringLiteral("play 74-false.wav")});
        QCOMPARE(f.state.soundingMidi(), std::optional<int>(74));
        // The redraw reached the panel; the long-press interval passing adds nothing.
        QVERIFY(f.cell("3-draw-0")->look().accent);
        QTest::qWait(NoteButton::longPressInterval() * 3);
        QCOMPARE(harness.player->plays(), 1);
        // The highlight ends after 650 ms.
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(650ms), 1, wait);
        // The fake clock moves only after the 650 ms timer is known to be pending; advanced
        // earlier, it would have nothing to run out.
        harness.timers->advance(650ms);
        QVERIFY(!f.cell("3-draw-0")->look().accent);
    }

    void holdSustainsAndReleaseStops() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        NoteButton* button = f.button("0-blow-0");
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(
            harness.player->played().contains(QStringLiteral("play 60-true.wav")), wait);
        // A press cannot yet tell a tap from a hold, so the short note starts at once and the
        // sustained one follows when the hold is recognised.
        QCOMPARE(harness.player->played(), (QStringList{QStringLiteral("play 60-false.wav"),
                                                        QStringLiteral("play 60-true.wav")}));
        QCOMPARE(f.state.soundingMidi(), std::optional<int>(60));
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        // The state forgets the note as soon as the button is released, while the player hears of
        // it later, hence the waiting check for "stop". The stop is not counted among the plays.
        QCOMPARE(f.state.soundingMidi(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->calls.last(), QStringLiteral("stop"), wait);
        QCOMPARE(harness.player->plays(), 2);
        QVERIFY(!f.cell("0-blow-0")->look().accent);
    }

    void bothHolesOfTheSoundingPitchAreOutlined() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        NoteButton* button = f.button("2-blow-0"); // G4, also hole 2 draw
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(f.state.soundingMidi(), std::optional<int>(67));
        for (const char* id : {"2-blow-0", "1-draw-0"}) {
            const QList<QRgb> edge = f.topEdge(id);
            QVERIFY2(std::all_of(edge.cbegin(), edge.cend(), [](QRgb c) { return c == red; }), id);
        }
        QVERIFY(!f.topEdge("5-blow-0").contains(red)); // G5
    }

    void soundingBendCellShowsTheRedDashedRing() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        NoteButton* button = f.button("2-drawBend-1"); // Bb4
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        QCOMPARE(harness.player->played(), QStringList{QStringLiteral("play 70-false.wav")});
        // A bend cell keeps its dashed ring while it sounds: red for the ring, the grey fill of a
        // note outside the scale for the dashes, and none of the white seen at rest.
        const QList<QRgb> edge = f.topEdge("2-drawBend-1");
        QVERIFY(edge.contains(red));
        QVERIFY(edge.contains(QRgb(0xFFE5E7E7)));
        QVERIFY(!edge.contains(qRgb(255, 255, 255)));
    }

    void selectionChangeRebuildsFromTheController() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
        // Only the fields set here are changed by copyWith; the others keep the values of the
        // current settings.
        AppSettings::Changes changes;
        changes.bends = false;
        changes.slider = true;
        f.state.change(f.state.settings().copyWith(changes));
        QVERIFY(!f.cell("0-drawBend-1"));
        QCOMPARE(f.panel->metrics().sliderColumnWidth, 24.0);
        // The save of the change has landed before the controller goes.
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, wait);
        // A usable height of 700 reaches the tallest cells, 36 at text scale 1.
        f.state.setViewMetrics(700, 1.0);
        QCOMPARE(f.panel->metrics().cellHeight, 36.0);
        // The scroll offset is handed to the controller.
        f.panel->resize(150, f.panel->height());
        // At 150 wide the cells stop shrinking at 20 each, so the grid takes 24 + 10 x 20 = 224
        // and overflows by about 74, enough for an offset of 40 to be reachable.
        f.panel->scrollArea()->horizontalScrollBar()->setValue(40);
        QCOMPARE(f.state.diagramScroll(), 40);
    }
};

QTEST_MAIN(TestDiagramController)
#include "test_diagram_controller.moc"
