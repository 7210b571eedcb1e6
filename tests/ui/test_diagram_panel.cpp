/*
 * Tests the diagram panel by itself: a plain input value goes in, and the checks read the
 * resulting cells, measurements, accessible names and rendered pixels. A helper builds a standard
 * input that cases adjust before handing it to a shown panel, whose play, sustain and release
 * requests are logged as text. Many cases then set a second input on the same panel, because an
 * update reuses existing cells and must end up where a fresh build would. Pixel checks render the
 * panel into an image and look cells up by id.
 */
#include "presentation/palette.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/diagram/hole_number_bar.h"
#include "ui/diagram/note_cell_face.h"
#include "ui/diagram/slider_indicator.h"
#include "ui/kit/note_button.h"
#include "ui/kit/note_label.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace reedwise;

namespace {

// Russian is the locale of the standard input; English serves the cases that check translated
// names.
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Gives the place of a built-in tuning in harpTunings(), or -1 for an unknown id. The input helper
// uses the result as a subscript, so the ids in Options must be those of built-in tunings.
int tuningIndex(const char* id) {
    for (int i = 0; i < harpTunings().size(); ++i) {
        if (harpTunings()[i].id() == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

// The defaults describe a plain Richter harp in C, so a case names only what differs, as in
// {.slider = true}.
struct Options {
    const char* tuning = "richter";
    int harpKey = 0;
    bool slider = false;
    bool emptyScale = false;
};

// A C harmonica, first position, major scale, every row shown, a tall window.
DiagramInput input(const Options& o = {}) {
    DiagramInput in;
    // In first position the tonic is the harp key itself, so the scale can be built from that key
    // directly.
    in.tones = o.emptyScale ? QList<ScaleTone>{} : scaleDefinitions()[0].tones(o.harpKey);
    in.keys = KeySelection(o.harpKey, 1);
    in.slider = o.slider;
    in.overbends = true;
    // The diagram is computed from the same key, slider and tones that the input carries. A case
    // that changes one of them by hand has to see to the other, as the valved harp below does.
    in.diagram.emplace(o.harpKey, HarpRegister::standard, o.slider, in.tones,
                       harpTunings()[tuningIndex(o.tuning)]);
    // Lies above the 700 at which the tallest cells begin, so cells are 36 high unless a case
    // lowers it.
    in.usableHeight = 800;
    in.locale = russian;
    return in;
}

// A shown panel 800 wide that logs what its cells ask for.
struct Fixture {
    // Declared ahead of the window so that it is destroyed after it: the panel's actions write
    // here and must not outlive the list.
    QStringList calls;
    QWidget window;
    DiagramPanel* panel;

    // The width goes to the panel as well as the window, as no layout passes it on. The height is
    // left as the panel chose it, since it follows from the number of lines.
    explicit Fixture(DiagramInput in = input(), int width = 800) {
        DiagramPanel::Actions actions;
        actions.play = [this](Pitch p) { calls << QStringLiteral("play %1").arg(p.midi()); };
        actions.sustain = [this](Pitch p) { calls << QStringLiteral("sustain %1").arg(p.midi()); };
        actions.release = [this] { calls << QStringLiteral("release"); };
        panel = new DiagramPanel(std::move(in), actions, &window);
        window.resize(width, 600);
        panel->resize(width, panel->height());
        window.show();
    }

    // Updates the existing panel, which keeps its cell widgets; a second Fixture is the way to get
    // a fresh build.
    void set(DiagramInput in) { panel->setInput(std::move(in)); }

    // Returns null for a cell that is not shown, which the visibility cases rely on. In an id the
    // hole counts from 0: "2-drawBend-1" is hole 3 bent by one half tone.
    NoteCell* cell(const char* id) const { return panel->cellView(QLatin1String(id)); }

    QImage render() const {
        // A panel without a diagram has no height, and an image of zero size is null and cannot be
        // painted on, so each side is at least 1.
        QImage image(panel->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        image.fill(Qt::white);
        panel->render(&image);
        return image;
    }

    // The colour at a point of a cell's surface, from the left edge and the vertical centre.
    QColor pixel(const QImage& image, const char* id, QPoint offset) const {
        NoteCell* view = cell(id);
        // An invalid colour for a hidden cell makes the comparison fail instead of crashing the
        // run.
        if (!view) {
            return {};
        }
        const QRect surface = view->surfaceRect();
        return image.pixelColor(view->mapTo(panel, surface.topLeft() + offset));
    }
    // Samples 4 pixels in from the left at mid height, between the cell's edge or ring and the
    // label in the middle.
    QColor fillPixel(const QImage& image, const char* id) const {
        NoteCell* view = cell(id);
        return view ? pixel(image, id, QPoint(4, view->height() / 2)) : QColor();
    }
    // The colours of the top row of a cell's surface, corners left out.
    QList<QRgb> topEdge(const QImage& image, const char* id) const {
        QList<QRgb> colours;
        NoteCell* view = cell(id);
        // The test of the view inside the condition ends the loop at once for a hidden cell, which
        // gives an empty list.
        for (int x = 4; view && x < view->surfaceRect().width() - 4; ++x) {
            colours << pixel(image, id, QPoint(x, 0)).rgba();
        }
        return colours;
    }
};

// Collects the rows that take up space: a row that is not drawn has an empty line rectangle. As a
// set it says nothing of the order, and the input must hold a diagram.
QSet<QString> lineIds(const DiagramPanel& panel) {
    QSet<QString> ids;
    const QList<HarpRow>& rows = panel.input().diagram->rows();
    for (int r = 0; r < rows.size(); ++r) {
        if (!panel.lineRect(r).isEmpty()) {
            ids.insert(rows[r].id());
        }
    }
    return ids;
}

} // namespace

class TestDiagramPanel : public QObject {
    Q_OBJECT
private slots:
    // A screen reader meets the cells in the order they are drawn, line by line, also when a
    // row drawn at the top (the overblows) is shown only later.
    void accessibleOrderFollowsTheDrawing() {
        // Building without the overbends and adding them afterwards creates the top row's cells
        // last. Reading them in order of creation would then put the top line at the end, which is
        // what the walk below would catch.
        DiagramInput without = input();
        without.overbends = false;
        Fixture f(without);
        // The positions compared are screen coordinates, which are settled only once the window is
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.set(input());
        NoteCell* first = nullptr;
        for (NoteCell* cell : f.panel->findChildren<NoteCell*>()) {
            // Picks the topmost cell in view by its geometry, not by its place among the children.
            // Any cell of that line will do, since only its parent and its height are used.
            if (!cell->isHidden() && (!first || cell->y() < first->y())) {
                first = cell;
            }
        }
        QVERIFY(first);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(first)->parent();
        QVERIFY(grid);
        QPoint previous(-1, -1);
        int cells = 0;
        for (int i = 0; i < grid->childCount(); ++i) {
            QAccessibleInterface* child = grid->child(i);
            // Cells that are switched off can remain as children of the grid; a screen reader
            // passes over them, and so does the walk.
            if (child->state().invisible) {
                continue;
            }
            const QPoint at = child->rect().topLeft();
            // Reading order means further down, or on the same line further right. Both
            // comparisons are strict, so two cells at one spot fail too.
            QVERIFY2(at.y() > previous.y() || (at.y() == previous.y() && at.x() > previous.x()),
                     qPrintable(child->text(QAccessible::Name)));
            previous = at;
            ++cells;
        }
        // Without a count the loop would also pass on a grid that offers no cells. Ten holes give
        // 20 blow and draw cells, and the bends take the number past 30.
        QVERIFY(cells > 30);
        // The overblow row, drawn first, is read first.
        QVERIFY(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name) ==
                    grid->child(0)->text(QAccessible::Name) ||
                grid->child(0)->rect().top() == first->mapToGlobal(QPoint(0, 0)).y());
    }

    // Label boxes are measured with the poster fonts, so these must be loaded before a panel is
    // built.
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void visibility_data() {
        QTest::addColumn<bool>("bends");
        QTest::addColumn<bool>("overbends");
        QTest::addColumn<bool>("onlyScale");
        QTest::addColumn<bool>("bendometerOpen");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("outsideShown");
        const QStringList plain{"blow-0", "draw-0"};
        const QStringList bendRows{"blowBend-2", "blowBend-1", "drawBend-1", "drawBend-2",
                                   "drawBend-3"};
        const QStringList overRows{"overblow-0", "overdraw-0"};
        // blowBend-3 has no cell on a Richter harp: never a line.
        QTest::newRow("everything")
            << true << true << false << false << plain + bendRows + overRows << true;
        QTest::newRow("bends off") << false << true << false << false << plain + overRows << true;
        QTest::newRow("overbends off")
            << true << false << false << false << plain + bendRows << true;
        // Hiding notes outside the scale takes away cells but no lines, so the expected lines
        // match the first row while the last column turns false.
        QTest::newRow("only scale")
            << true << true << true << false << plain + bendRows + overRows << false;
        // Both switches are off and the scale filter is on, yet an open Bendometer shows it all.
        QTest::newRow("Bendometer overrides all")
            << false << false << true << true << plain + bendRows + overRows << true;
    }
    void visibility() {
        QFETCH(bool, bends);
        QFETCH(bool, overbends);
        QFETCH(bool, onlyScale);
        QFETCH(bool, bendometerOpen);
        QFETCH(QStringList, lines);
        QFETCH(bool, outsideShown);
        DiagramInput in = input();
        in.bends = bends;
        in.overbends = overbends;
        in.onlyScale = onlyScale;
        in.bendometerOpen = bendometerOpen;
        Fixture f(in);
        QCOMPARE(lineIds(*f.panel), QSet<QString>(lines.cbegin(), lines.cend()));
        // Db4 on the draw bend of hole 1 is outside C major.
        const QList<NoteCell*> shown = f.panel->shownCells();
        // Asks whether at least one cell in view lies outside the scale, which is how the filter's
        // effect on cells is told from its effect on lines.
        QCOMPARE(std::any_of(shown.cbegin(), shown.cend(),
                             [](NoteCell* c) { return !c->cell().scaleTone; }),
                 outsideShown);
        QVERIFY(f.cell("0-blow-0"));
        // Holds the panel to the input's own rule, so the two cannot drift apart on which cells
        // belong in view.
        for (NoteCell* view : f.panel->shownCells()) {
            QVERIFY(f.panel->input().cellVisible(view->cell()));
        }
        // Closing the Bendometer restores the switches.
        in.bendometerOpen = false;
        // The switches in the input were never altered by the Bendometer, so the same values
        // decide again.
        f.set(in);
        QCOMPARE(lineIds(*f.panel).contains(QStringLiteral("drawBend-1")), bends);
        QCOMPARE(lineIds(*f.panel).contains(QStringLiteral("overblow-0")), overbends);
    }

    void onlyScaleLeavesEmptyBoxesAndTheMeasurement() {
        Fixture all;
        DiagramInput in = input();
        in.onlyScale = true;
        Fixture scaleOnly(in);
        // F4 on hole 2 keeps its column although Gb4 and Db4 around it are gone.
        QVERIFY(!scaleOnly.cell("0-drawBend-1"));
        QVERIFY(!scaleOnly.cell("1-drawBend-1"));
        // Equal rectangles in two panels of one width show that a missing neighbour leaves a gap
        // and does not pull cells together.
        QCOMPARE(scaleOnly.cell("1-drawBend-2")->geometry(), all.cell("1-drawBend-2")->geometry());
        QCOMPARE(scaleOnly.cell("9-blow-0")->geometry(), all.cell("9-blow-0")->geometry());
        // A line whose cells are all outside the scale stays as a line of empty boxes.
        QVERIFY(lineIds(*scaleOnly.panel).contains(QStringLiteral("drawBend-1")));
        // Only the single letters are measured now.
        const QSizeF letters = noteLabelSize({"C", "D", "E", "F", "G", "A", "B"});
        // C major has no accidentals, so names such as "Db" no longer widen the common label box.
        // The box is one size for the whole panel and is handed on to each cell's look.
        QCOMPARE(scaleOnly.panel->metrics().labelSize, letters);
        QVERIFY(all.panel->metrics().labelSize.width() > letters.width());
        QCOMPARE(scaleOnly.cell("0-blow-0")->look().labelSize, letters);
    }

    void numbersShowDegrees() {
        DiagramInput in = input();
        in.numbers = true;
        Fixture f(in);
        // Degrees count from the tonic C: Bb lies a half tone under the seventh degree B and
        // becomes a flat seven, D becomes 2.
        QCOMPARE(f.cell("2-drawBend-1")->look().label, QStringLiteral("♭7"));
        QCOMPARE(f.cell("3-draw-0")->look().label, QStringLiteral("2"));
        // The spoken name carries the note name and the degree together, so it does not depend on
        // which of them is drawn.
        QCOMPARE(f.cell("3-draw-0")->button()->accessibleName(),
                 QStringLiteral("4, Вдох, D5, ступень 2, Нота лада"));
        in.numbers = false;
        f.set(in);
        QCOMPARE(f.cell("2-drawBend-1")->look().label, QStringLiteral("Bb"));
        QCOMPARE(f.cell("3-draw-0")->look().label, QStringLiteral("D"));
    }

    // The usable height picks one of three sizes, 21 below 620, 28 below 700 and 36 from there on,
    // and the text scale multiplies the result: 21 x 1.5 = 31.5. The limits themselves are not
    // scaled, and a height of 0 falls into the lowest step.
    void cellHeights_data() {
        QTest::addColumn<double>("usableHeight");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("cellHeight");
        QTest::newRow("619") << 619.0 << 1.0 << 21.0;
        QTest::newRow("620") << 620.0 << 1.0 << 28.0;
        QTest::newRow("699") << 699.0 << 1.0 << 28.0;
        QTest::newRow("700") << 700.0 << 1.0 << 36.0;
        QTest::newRow("619 at 1.5") << 619.0 << 1.5 << 31.5;
        QTest::newRow("700 at 2") << 700.0 << 2.0 << 72.0;
        QTest::newRow("no window") << 0.0 << 1.0 << 21.0;
    }
    void cellHeights() {
        QFETCH(double, usableHeight);
        QFETCH(double, textScale);
        QFETCH(double, cellHeight);
        DiagramInput in = input();
        in.usableHeight = usableHeight;
        in.textScale = textScale;
        Fixture f(in, 2000);
        QCOMPARE(f.panel->metrics().cellHeight, cellHeight);
        // Widgets have whole pixel heights, so a cell of 31.5 can only be met to within one.
        QVERIFY(std::abs(f.cell("0-blow-0")->height() - cellHeight) <= 1);
        // Each line adds 1.5 above and below; the hole bar 18 x scale and 3 on either side.
        const int lines = lineIds(*f.panel).size();
        // For the nine lines of the standard input at 700 this gives 9 x (36 + 3) + 18 + 6 = 375.
        const double expected = lines * (cellHeight + 3) + 18 * textScale + 6;
        QVERIFY(std::abs(f.panel->height() - expected) <= 1);
    }

    // Scales that are zero, negative or not finite count as 1, giving the plain 36. A finite but
    // enormous one is cut to 8, giving 36 x 8 = 288.
    void unusableTextScale_data() {
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("cellHeight");
        QTest::newRow("zero") << 0.0 << 36.0;
        QTest::newRow("negative") << -2.0 << 36.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 36.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 36.0;
        QTest::newRow("huge") << 1e300 << 36.0 * 8;
    }
    void unusableTextScale() {
        QFETCH(double, textScale);
        QFETCH(double, cellHeight);
        DiagramInput in = input({.slider = true});
        in.usableHeight = 700;
        in.textScale = textScale;
        Fixture f(in);
        QCOMPARE(f.panel->metrics().cellHeight, cellHeight);
        QVERIFY(f.panel->grid()->width() > 0);
        // Painting has to get through without a crash as well; the picture itself is not looked
        // at.
        f.render();
    }

    // The grid stops growing at 800, slider column included: (800 - 24) / 10 = 77.6, the same at
    // 800 and at 1200. The column scales with the text but not below 20, so at 0.5 it is 20
    // instead of 12 and leaves (800 - 20) / 10 = 78. Under the limit the panel's width is simply
    // shared: 500 / 10 = 50.
    void cellWidths_data() {
        QTest::addColumn<bool>("slider");
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("sliderWidth");
        QTest::addColumn<double>("cellWidth");
        QTest::newRow("wide, no slider") << false << 1200 << 1.0 << 0.0 << 80.0;
        QTest::newRow("wide, slider") << true << 1200 << 1.0 << 24.0 << 77.6;
        QTest::newRow("800, slider") << true << 800 << 1.0 << 24.0 << 77.6;
        QTest::newRow("slider at 0.5") << true << 800 << 0.5 << 20.0 << 78.0;
        QTest::newRow("narrow") << false << 500 << 1.0 << 0.0 << 50.0;
    }
    void cellWidths() {
        QFETCH(bool, slider);
        QFETCH(int, panelWidth);
        QFETCH(double, textScale);
        QFETCH(double, sliderWidth);
        QFETCH(double, cellWidth);
        DiagramInput in = input({.slider = slider});
        in.textScale = textScale;
        Fixture f(in, panelWidth);
        QCOMPARE(f.panel->metrics().sliderColumnWidth, sliderWidth);
        // 77.6 has no exact binary form, so the division is compared with a tolerance.
        QVERIFY(qFuzzyCompare(f.panel->metrics().cellWidth, cellWidth));
        // The grid stands centred in the panel.
        const QWidget* grid = f.panel->grid();
        const int left = grid->mapTo(f.panel, QPoint(0, 0)).x();
        // For 1200 without a slider the margin on the left is (1200 - 800) / 2 = 200. One pixel is
        // allowed for rounding.
        QVERIFY(std::abs(left - (panelWidth - grid->width()) / 2) <= 1);
        QVERIFY(std::abs(grid->width() - (sliderWidth + 10 * cellWidth)) <= 1);
        QCOMPARE(f.panel->scrollArea()->horizontalScrollBar()->maximum(), 0);
    }

    void narrowWindowScrolls() {
        // This tuning has 13 holes. An even share of 200 would be about 15 each, below the minimum
        // of 20 x 1.25 = 25, so the grid becomes 325 wide and has to scroll.
        DiagramInput in = input({.tuning = "power-draw-lucky-13"});
        in.textScale = 1.25;
        Fixture f(in, 200);
        QCOMPARE(f.panel->metrics().cellWidth, 25.0); // never narrower than 20 x scale
        QCOMPARE(f.panel->grid()->width(), 13 * 25);
        QScrollBar* bar = f.panel->scrollArea()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(f.panel->scrollArea()->objectName(), QStringLiteral("diagram-scroll"));
        QSignalSpy scrolled(f.panel, &DiagramPanel::scrolled);
        bar->setValue(60);
        // One move of the bar gives one signal, carrying the new offset.
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.first().first().toInt(), 60);
        // A rebuild keeps the position.
        in.numbers = true;
        // Changing the labels lays the grid out again, which could easily send the bar back to 0.
        f.set(in);
        QCOMPARE(bar->value(), 60);
    }

    void keysAndSliderColumn() {
        // With the slider the harp has a released and a pressed line for blow and for draw, four
        // lines that each need a marker.
        Fixture f(input({.tuning = "pop", .slider = true}));
        auto* button = f.panel->findChild<NoteButton*>(QStringLiteral("harp-note-3-draw-0"));
        QVERIFY(button);
        QVERIFY(button->findChild<NoteCellFace*>(QStringLiteral("cell-color-3-draw-0")));
        auto* bar = f.panel->findChild<HoleNumberBar*>(QStringLiteral("hole-numbers"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->holes(), 10);
        // The hole numbers begin to the right of the 24 wide slider column, so that they stand
        // over their cells.
        QCOMPARE(bar->x(), 24);
        QVERIFY(f.panel->findChild<NoteButton*>(QStringLiteral("harp-note-0-sliderBlow-0")));

        struct Marker {
            const char* key;
            bool pressed;
        };
        for (const Marker& m :
             {Marker{"slider-indicator-blow-0", false}, Marker{"slider-indicator-draw-0", false},
              Marker{"slider-indicator-sliderBlow-0", true},
              Marker{"slider-indicator-sliderDraw-0", true}}) {
            auto* marker = f.panel->findChild<SliderIndicator*>(QLatin1String(m.key));
            QVERIFY2(marker && marker->isVisible(), m.key);
            QCOMPARE(marker->pressed(), m.pressed);
            QCOMPARE(marker->accessibleName(), m.pressed ? QStringLiteral("Слайдер нажат")
                                                         : QStringLiteral("Слайдер отпущен"));
            QCOMPARE(marker->columnWidth(), 24.0);
        }
        // Bend lines have an empty box in the slider column.
        QVERIFY(
            !f.panel->findChild<SliderIndicator*>(QStringLiteral("slider-indicator-drawBend-1")));

        // Starting from the panel's own input keeps everything but the locale, so a changed name
        // can come only from the translation being applied to markers that already exist.
        DiagramInput in = f.panel->input();
        in.locale = english;
        f.set(in);
        QCOMPARE(
            f.panel->findChild<SliderIndicator*>(QStringLiteral("slider-indicator-sliderDraw-0"))
                ->accessibleName(),
            QStringLiteral("Slider pressed"));
        QCOMPARE(f.panel->findChild<SliderIndicator*>(QStringLiteral("slider-indicator-blow-0"))
                     ->accessibleName(),
                 QStringLiteral("Slider released"));
        // Without the slider the column and its markers go.
        in.slider = false;
        f.set(in);
        // The marker is hidden, not deleted: it can still be found by its name, so visibility is
        // what gets tested.
        QVERIFY(!f.panel->findChild<SliderIndicator*>(QStringLiteral("slider-indicator-blow-0"))
                     ->isVisible());
        // With the column gone the numbers move to the left edge along with the cells.
        QCOMPARE(f.panel->findChild<HoleNumberBar*>()->x(), 0);
    }

    // The bar is the part that differs between the two states, 14 when released and 6 when
    // pressed. The third row uses a column wider than 24 to show that the symbol follows the
    // column's right edge and keeps its size.
    void sliderSymbolReachesPastTheColumn_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("released") << "slider-indicator-blow-0" << 1.0 << 14;
        QTest::newRow("pressed") << "slider-indicator-sliderDraw-0" << 1.0 << 6;
        QTest::newRow("released, wider column") << "slider-indicator-draw-0" << 1.3 << 14;
    }
    void sliderSymbolReachesPastTheColumn() {
        QFETCH(QString, key);
        QFETCH(double, textScale);
        QFETCH(int, barWidth);
        DiagramInput in = input({.tuning = "pop", .slider = true});
        in.textScale = textScale;
        Fixture f(in);
        auto* marker = f.panel->findChild<SliderIndicator*>(key);
        QVERIFY(marker);
        const double column = f.panel->metrics().sliderColumnWidth;
        QCOMPARE(marker->columnWidth(), column);
        const QImage image = f.render();
        // Along the horizontal bar's middle: the symbol ends 1.5 right of the column's edge,
        // over the first cell's side space, and is 4 + barWidth wide.
        const int y = marker->mapTo(f.panel, QPoint(0, marker->height() / 2)).y();
        const int left = marker->mapTo(f.panel, QPoint(0, 0)).x();
        int count = 0, rightmost = -1;
        // Scans 6 pixels beyond the column, because a symbol clipped at the column's edge would
        // otherwise look the same as a complete one.
        for (int x = left; x < left + int(column) + 6; ++x) {
            if (image.pixel(x, y) == QRgb(0xFF193F4B)) {
                ++count;
                rightmost = x - left;
            }
        }
        // A released marker should give 4 + 14 = 18 dark pixels and a pressed one 10. One more or
        // less is allowed for smoothed ends.
        QVERIFY2(std::abs(count - (4 + barWidth)) <= 1, qPrintable(QString::number(count)));
        // Pixel numbers name left edges, so a symbol ending 1.5 past the column has its last pixel
        // centred half a pixel earlier: for a column of 24 that is about 25.
        QVERIFY2(std::abs(rightmost - (column + 1.5 - 0.5)) <= 1,
                 qPrintable(QString::number(rightmost)));
    }

    // A name is put together from the hole counted from 1, the technique with its bend in tones,
    // the note, the degree and the role. Outside the scale a single phrase stands in for degree
    // and role.
    void accessibilityLabels_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("cellId");
        QTest::addColumn<QString>("label");
        QTest::newRow("ru scale tone") << russian << "3-draw-0"
                                       << "4, Вдох, D5, ступень 2, Нота лада";
        QTest::newRow("en scale tone") << english << "3-draw-0"
                                       << "4, Draw, D5, degree 2, Scale tone";
        QTest::newRow("ru tonic") << russian << "0-blow-0"
                                  << "1, Выдох, C4, ступень 1, Тоника · T";
        QTest::newRow("en dominant") << english << "1-draw-0"
                                     << "2, Draw, G4, degree 5, Dominant · D";
        QTest::newRow("ru subdominant bend") << russian << "1-drawBend-2"
                                             << "2, Вдох −1.0 т., F4, ступень 4, Субдоминанта · S";
        QTest::newRow("ru outside") << russian << "0-drawBend-1"
                                    << "1, Вдох −0.5 т., Db4, вне лада";
        QTest::newRow("en outside") << english << "0-drawBend-1"
                                    << "1, Draw −0.5 tones, Db4, outside scale";
        QTest::newRow("en blow bend") << english << "9-blowBend-2"
                                      << "10, Blow −1.0 tones, Bb6, outside scale";
        QTest::newRow("en overblow") << english << "0-overblow-0"
                                     << "1, Overblow, Eb4, outside scale";
        QTest::newRow("ru overdraw") << russian << "7-overdraw-0"
                                     << "8, Овердроу, F6, ступень 4, Субдоминанта · S";
    }
    void accessibilityLabels() {
        QFETCH(QLocale, locale);
        QFETCH(QString, cellId);
        QFETCH(QString, label);
        DiagramInput in = input();
        in.locale = locale;
        Fixture f(in);
        NoteCell* view = f.panel->cellView(cellId);
        QVERIFY(view);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view->button());
        QCOMPARE(node->role(), QAccessible::Button);
        QCOMPARE(node->text(QAccessible::Name), label);
        // The cell is one node to a screen reader. The face and label inside the button must not
        // appear as children, or the note would be read twice.
        QCOMPARE(node->childCount(), 0);
    }

    void roleFillsFromTheRender_data() {
        QTest::addColumn<QString>("cellId");
        QTest::addColumn<uint>("fill");
        QTest::newRow("tonic C4") << "0-blow-0" << uint(0xFF86D46B);
        QTest::newRow("subdominant F5") << "4-draw-0" << uint(0xFFF49C91);
        QTest::newRow("dominant G4") << "1-draw-0" << uint(0xFFFFC640);
        QTest::newRow("other D4") << "0-draw-0" << uint(0xFF80C8F6);
        QTest::newRow("outside Db4") << "0-drawBend-1" << uint(0xFFE5E7E7);
        QTest::newRow("bend cell inside its ring") << "1-drawBend-2" << uint(0xFFF49C91);
    }
    void roleFillsFromTheRender() {
        QFETCH(QString, cellId);
        QFETCH(uint, fill);
        Fixture f;
        const QImage image = f.render();
        // Keeps the bytes alive for the helpers, which take a plain character pointer.
        const QByteArray id = cellId.toLatin1();
        QCOMPARE(f.fillPixel(image, id.constData()).rgba(), QRgb(fill));
        // No accent: a plain cell's edge is its fill, a bend cell's ring shows white gaps.
        const QList<QRgb> edge = f.topEdge(image, id.constData());
        // The capital B matters: it matches "drawBend" and "blowBend", the rows with a dashed
        // ring, and leaves plain rows out.
        const bool bend = cellId.contains(QLatin1String("Bend"));
        QVERIFY(edge.contains(QRgb(fill)));
        QCOMPARE(edge.contains(qRgb(255, 255, 255)), bend);
    }

    void soundingNoteOutlinesEveryHoleOfThatPitch() {
        DiagramInput in = input();
        in.soundingMidi = 67; // G4: hole 3 blow and hole 2 draw
        Fixture f(in);
        const QImage image = f.render();
        const QRgb red = 0xFFAA3526;
        for (const char* id : {"2-blow-0", "1-draw-0"}) {
            QCOMPARE(f.cell(id)->look().accent, QColor::fromRgba(red));
            const QList<QRgb> edge = f.topEdge(image, id);
            // The outline has no gaps on a plain cell, so each sampled pixel of the edge must be
            // red, not just some.
            QVERIFY2(std::all_of(edge.cbegin(), edge.cend(), [&](QRgb c) { return c == red; }), id);
            QCOMPARE(f.fillPixel(image, id).rgba(), QRgb(0xFFFFC640)); // the fill stays
        }
        // G5 on hole 6 has the same name an octave up: no outline.
        QVERIFY(!f.cell("5-blow-0")->look().accent);
        QVERIFY(!f.topEdge(image, "5-blow-0").contains(red));
        // The highlight ends with the sound.
        in.soundingMidi.reset();
        f.set(in);
        QVERIFY(!f.topEdge(f.render(), "2-blow-0").contains(red));
    }

    void soundingBendShowsARedDashedRing() {
        DiagramInput in = input();
        in.soundingMidi = 70; // Bb4: hole 3 draw bent a half tone
        Fixture f(in);
        const QImage image = f.render();
        const QList<QRgb> edge = f.topEdge(image, "2-drawBend-1");
        QVERIFY(edge.contains(QRgb(0xFFAA3526)));     // the ring
        QVERIFY(edge.contains(QRgb(0xFFE5E7E7)));     // the dashes in the fill colour
        QVERIFY(!edge.contains(qRgb(255, 255, 255))); // no white gaps
        // The ring carries the accent on a bend cell, so the ordinary outline stays fully
        // transparent; drawn as well, it would close the gaps between the dashes.
        QCOMPARE(f.cell("2-drawBend-1")->face()->look().outlineColor().alpha(), 0);
        QCOMPARE(f.cell("2-drawBend-1")->face()->border()->ringColor(), QColor(0xFFAA3526));
    }

    // A valved bend shows its own ring colour between the dashes and says so to screen
    // readers; the unvalved bends of the same harp keep the white ring.
    void valvedBendsHaveTheirOwnRingAndName() {
        const HarpTuning& richter = harpTunings()[0];
        QList<bool> lowHoles(10, false);
        QList<bool> highHoles(10, false);
        // Splits the ten holes into 1 to 6 and 7 to 10, which is where a Richter harp changes from
        // draw bends to blow bends.
        for (int i = 0; i < 10; ++i) {
            (i < 6 ? lowHoles : highHoles)[i] = true;
        }
        // The valves go where the ordinary bends are missing: blow on the low holes and draw on
        // the high ones. The reeds are taken from the Richter tuning, so only the valves differ.
        const HarpTuning halfValved(QStringLiteral("half"), QStringLiteral("Half"),
                                    richter.blowReeds(), richter.drawReeds(), std::nullopt,
                                    ReedValves{highHoles, lowHoles}, {});
        DiagramInput in = input();
        // Replaces the diagram but keeps the tones already in the input, so cells are still judged
        // against C major.
        in.diagram.emplace(0, HarpRegister::standard, false, in.tones, halfValved);
        Fixture f(in);
        const QImage image = f.render();
        // Blow 1 is C4, and bending it a half tone down gives B3. Ordinary bending cannot do that
        // on this hole, so the cell exists because of the valve.
        const QList<QRgb> valved = f.topEdge(image, "0-blowBend-1");
        QVERIFY(valved.contains(QRgb(0xFF6B3FA0)));
        QVERIFY(valved.contains(QRgb(0xFF80C8F6))); // B3, a scale tone: the dashes
        QVERIFY(!valved.contains(qRgb(255, 255, 255)));
        // Blow 8 bends without a valve, and on the same harp it keeps the white gaps and none of
        // the valved colour.
        QVERIFY(f.topEdge(image, "7-blowBend-1").contains(qRgb(255, 255, 255)));
        QVERIFY(!f.topEdge(image, "7-blowBend-1").contains(QRgb(0xFF6B3FA0)));

        const auto name = [&f](const char* id) {
            return QAccessible::queryAccessibleInterface(f.cell(id)->button())
                ->text(QAccessible::Name);
        };
        QCOMPARE(name("0-blowBend-1"),
                 QString::fromUtf8("1, Выдох, клапанный бенд −0.5 т., B3, ступень 7, Нота лада"));
        QCOMPARE(name("6-drawBend-1"),
                 QString::fromUtf8("7, Вдох, клапанный бенд −0.5 т., Bb5, вне лада"));
        // The ordinary bend on hole 1 is named without the valve, so the wording goes by the cell
        // and not by the harp.
        QCOMPARE(name("0-drawBend-1"), QString::fromUtf8("1, Вдох −0.5 т., Db4, вне лада"));
        in.locale = english;
        f.set(in);
        QCOMPARE(name("0-blowBend-1"),
                 QStringLiteral("1, Blow, valved bend −0.5 tones, B3, degree 7, Scale tone"));
    }

    void meterNoteTakesTheAccuracyColour() {
        DiagramInput in = input();
        in.bendometerOpen = true;
        // C4 is set here on purpose so that the check further down can show its cell without an
        // accent.
        in.soundingMidi = 60; // ignored while the meter is shown
        in.meterMidi = 65;    // F4: hole 2 draw bent a whole tone
        in.meterCents = -8;   // flat: blue
        Fixture f(in);
        const QImage image = f.render();
        const QRgb blue = 0xFF235BA0;
        QCOMPARE(f.fillPixel(image, "1-drawBend-2").rgba(), blue);
        const QList<QRgb> edge = f.topEdge(image, "1-drawBend-2");
        // The ring of a bend cell stays white at the gaps while the fill turns blue; the meter
        // recolours the cell and does not outline it in red as a played note does.
        QVERIFY(edge.contains(qRgb(255, 255, 255)));
        QVERIFY(edge.contains(blue));
        const NoteCellLook& look = f.cell("1-drawBend-2")->look();
        QVERIFY(look.meterNote);
        QCOMPARE(look.labelColor(), QColor(Qt::white));
        // F5 and C4 are not what the meter hears.
        QCOMPARE(f.fillPixel(image, "4-draw-0").rgba(), QRgb(0xFFF49C91));
        QVERIFY(!f.cell("0-blow-0")->look().accent);
        // Without a note the meter marks nothing.
        in.meterMidi.reset();
        in.meterCents.reset();
        f.set(in);
        QVERIFY(!f.cell("1-drawBend-2")->look().meterNote);
    }

    // A new lit note changes only the looks of the cells it leaves and reaches: every cell
    // then looks as in a panel built afresh from the same input.
    void movedHighlightLooksAsAFreshBuild() {
        DiagramInput in = input();
        in.bendometerOpen = true;
        in.meterMidi = 65; // F4
        in.meterCents = -8;
        Fixture f(in);
        // The same panel goes through all the steps, from F4 to D4, to G4 and to no note, so a
        // look left behind by one step would show up in the next. G4 lights two cells at once.
        for (const std::optional<int> midi :
             {std::optional<int>(62), std::optional<int>(67), std::optional<int>()}) {
            in.meterMidi = midi;
            in.meterCents = 20;
            f.set(in);
            // The reference is built from the identical input, and both the looks and the
            // rectangles of its cells have to match.
            Fixture fresh(in);
            const QList<NoteCell*> cells = f.panel->shownCells();
            QCOMPARE(cells.size(), fresh.panel->shownCells().size());
            for (NoteCell* view : cells) {
                const QByteArray id = view->cell().id().toUtf8();
                QCOMPARE(view->look(), fresh.cell(id.constData())->look());
                QCOMPARE(view->geometry(), fresh.cell(id.constData())->geometry());
            }
        }
    }

    // Cells of one size and colour share the pixels painted for them. After the meter's note
    // moves, whose cells change colour, every cell shows its own colour up to its own edges,
    // and the panel shows what one built afresh from the same input shows.
    void cellsSharingPaintedPixelsShowTheirOwn_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("cells of one width") << 800;
        // At 776 a cell is 77.6 wide, so edges fall at 78, 155 and 233 after rounding, and
        // neighbours come out 78 or 77. Pixels painted for one width must not be used for the
        // other.
        QTest::newRow("cells of two widths") << 776; // 77.6: edges rounded on their own
    }
    void cellsSharingPaintedPixelsShowTheirOwn() {
        QFETCH(int, width);
        DiagramInput in = input();
        in.bendometerOpen = true;
        in.meterMidi = 67; // G4: hole 2 draw and hole 3 blow
        in.meterCents = 2;
        Fixture f(in, width);
        // This first rendering paints the cells in their old colours, so that there is something
        // stale to reuse after the change.
        f.render();
        in.meterMidi = 64; // E4: hole 2 blow
        in.meterCents = -20;
        f.set(in);
        const QList<NoteCell*> cells = f.panel->shownCells();
        // Fill changes are animated. The pixels are compared only after each cell has reached its
        // final colour, or the in-between shades would fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(cells.cbegin(), cells.cend(),
                        [](NoteCell* c) { return c->shownFill() == c->look().fill; }),
            3000);
        const QImage image = f.render();
        QCOMPARE(f.cell("1-blow-0")->look().fill, QColor::fromRgba(palette::accuracyBlue));
        const QColor background = f.panel->palette().color(QPalette::Window);
        QSet<int> widths;
        for (NoteCell* view : cells) {
            const QByteArray id = view->cell().id().toUtf8();
            if (view->look().bend) {
                continue; // the dashed ring covers the edges
            }
            QCOMPARE(f.fillPixel(image, id.constData()), view->look().fill);
            // At mid height the surface fills its own columns and no more.
            const QRect surface = view->surfaceRect();
            widths.insert(surface.width());
            const int middle = view->height() / 2;
            // A cell with a visible outline has a different colour at its edge. The invalid colour
            // marks it, and the two edge comparisons are left out for it.
            const QColor edge =
                view->look().outlineColor().alpha() > 0 ? QColor() : view->look().fill;
            if (edge.isValid()) {
                QCOMPARE(f.pixel(image, id.constData(), QPoint(0, middle)), edge);
                QCOMPARE(f.pixel(image, id.constData(), QPoint(surface.width() - 1, middle)), edge);
            }
            // The pixels directly outside on either side must still be background, which shows
            // that a wider neighbour's picture was not drawn here.
            QCOMPARE(f.pixel(image, id.constData(), QPoint(-1, middle)), background);
            QCOMPARE(f.pixel(image, id.constData(), QPoint(surface.width(), middle)), background);
        }
        // Confirms that the chosen panel widths really give one and two cell widths; otherwise the
        // second row would test nothing new.
        QCOMPARE(widths.size(), width == 800 ? 1 : 2);
        Fixture fresh(in, width);
        QCOMPARE(image, fresh.render());
    }

    // The look switches to the new colour at once and the painted colour follows over time. A
    // deviation of 12 cents is shown red and one of 1 cent green.
    void fillChangesAnimate() {
        DiagramInput in = input();
        in.bendometerOpen = true;
        in.meterMidi = 62; // D4, hole 1 draw
        in.meterCents = 12;
        Fixture f(in);
        NoteCell* view = f.cell("0-draw-0");
        QCOMPARE(view->shownFill(), QColor(0xFFAA3526)); // shown at once when first built
        in.meterCents = 1;
        f.set(in);
        QCOMPARE(view->look().fill, QColor(0xFF237A42));
        // Read straight after the update, before the event loop has run the animation to its end.
        QVERIFY(view->shownFill() != QColor(0xFF237A42));
        QTRY_COMPARE_WITH_TIMEOUT(view->shownFill(), QColor(0xFF237A42), 3000);
    }

    void pressPlaysTheCurrentPitchOfTheCell() {
        Fixture f;
        NoteButton* button = f.cell("3-draw-0")->button();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(f.calls, QStringList{QStringLiteral("play 74")});
        // A G harmonica: the same view, a new pitch.
        f.set(input({.harpKey = 7}));
        // The widget belongs to the cell id and survives the change of harp, so a pitch stored
        // when it was first made would be out of date here. The G harp lies 5 semitones below the
        // C harp, hence 69.
        QCOMPARE(f.cell("3-draw-0")->button(), button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(f.calls.last(), QStringLiteral("play %1").arg(74 - 5));
    }

    void hidingAHeldCellReleasesItAndTakesTheRedrawAfterwards() {
        // The release answers with a redraw from inside the rebuild, as the controller does.
        DiagramInput redraw = input();
        redraw.bends = false;
        redraw.numbers = true;
        Fixture f;
        DiagramPanel::Actions actions;
        QStringList calls;
        // Captured by reference and filled in below, because the release action needs the panel
        // while the panel needs the actions to be built.
        DiagramPanel* panel = nullptr;
        actions.play = [&](Pitch) { calls << QStringLiteral("play"); };
        actions.release = [&] {
            calls << QStringLiteral("release");
            // Sets a new input while the outer setInput is still running. The panel has to finish
            // the first rebuild and then show this one.
            panel->setInput(redraw);
        };
        panel = new DiagramPanel(input(), actions, &f.window);
        panel->resize(800, panel->height());
        panel->show();
        NoteButton* held = panel->cellView(QStringLiteral("0-drawBend-1"))->button();
        // The button stays pressed across the update, so hiding its cell is what has to end the
        // note.
        QTest::mousePress(held, Qt::LeftButton, {}, held->rect().center());
        DiagramInput noBends = input();
        noBends.bends = false;
        panel->setInput(noBends);
        QCOMPARE(calls, (QStringList{QStringLiteral("play"), QStringLiteral("release")}));
        QVERIFY(!panel->cellView(QStringLiteral("0-drawBend-1")));
        // Only the redraw turns the numbers on, so finding them on shows that it was applied last
        // and not overwritten by the outer update.
        QVERIFY(panel->input().numbers);
        QCOMPARE(panel->cellView(QStringLiteral("3-draw-0"))->look().label, QStringLiteral("2"));
        QTest::mouseRelease(held, Qt::LeftButton, {}, held->rect().center());
        // Letting go of the mouse after the cell is gone must not release a second time.
        QCOMPARE(calls.size(), 2);
    }

    void noLabelsGiveAnEmptyBox() {
        DiagramInput in = input({.emptyScale = true});
        in.onlyScale = true; // every note is outside an empty scale
        Fixture f(in);
        // With no label to measure the box is empty, not some minimum size, and the panel must
        // still lay out and render.
        QCOMPARE(f.panel->metrics().labelSize, QSizeF(0, 0));
        QVERIFY(f.panel->shownCells().isEmpty());
        QVERIFY(!f.render().isNull());
        in.bendometerOpen = true; // everything back, with labels
        f.set(in);
        QVERIFY(f.panel->metrics().labelSize.width() > 0);
    }

    // Sizes a window can pass through while it is being opened or minimised. Apart from the zero
    // width checks, the point is that layout and painting get through.
    void degenerateWindows_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("usableHeight");
        QTest::newRow("zero window") << QSize(0, 0) << 0.0;
        QTest::newRow("zero width") << QSize(0, 400) << 800.0;
        QTest::newRow("zero height") << QSize(800, 0) << 0.0;
    }
    void degenerateWindows() {
        QFETCH(QSize, size);
        QFETCH(double, usableHeight);
        DiagramInput in = input({.slider = true});
        in.usableHeight = usableHeight;
        Fixture f(in, size.width());
        f.window.resize(size);
        f.panel->resize(size);
        QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_ARGB32);
        f.panel->render(&image);
        if (size.width() == 0) {
            // Without any width to share the cells stay at their minimum of 20, so the grid is
            // wider than the view and can be scrolled.
            QCOMPARE(f.panel->metrics().cellWidth, 20.0);
            QVERIFY(f.panel->scrollArea()->horizontalScrollBar()->maximum() > 0);
        }
    }

    void noDiagram() {
        // The diagram is optional in the input, and here it is left unset, so the panel has no
        // rows to draw from.
        DiagramInput in;
        Fixture f(in);
        QVERIFY(f.panel->shownCells().isEmpty());
        QCOMPARE(f.panel->metrics().labelSize, QSizeF(0, 0));
        // The hole number bar exists from the start and is only hidden, so it can be asked for its
        // visibility even here.
        QVERIFY(!f.panel->findChild<HoleNumberBar*>()->isVisible());
        QCOMPARE(f.panel->height(), 0);
        f.render();
    }
};

// Widgets, fonts and accessibility need a full GUI application, which this macro creates before
// running the cases.
QTEST_MAIN(TestDiagramPanel)
#include "test_diagram_panel.moc"
