/*
 * Tests the chart export by its results. Settings become a ChartInput, writeCharts writes it into
 * a temporary folder, and the file is read back through pdftotext, pdffonts, pdfimages, pdfinfo
 * and xmllint or as a QImage. The on-screen DiagramPanel, read through its accessible names, is
 * the reference for the printed notes. Smaller tests call the header, file extension and page
 * layout functions directly. The command-line tools have to be installed, and the poster fonts are
 * loaded once before the first test.
 */
#include "presentation/palette.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/chart_renderer.h"
#include "ui/diagram/diagram_layout.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/kit/note_button.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace reedwise;

namespace {

// Passed explicitly to the chart functions, so an expected text or paper size does not depend on
// the language of the machine running the tests.
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Starts from the default settings, so a test names just the fields it depends on. The callers use
// designated initialisers, which C++ requires in the order the fields are declared.
AppSettings settingsWith(const AppSettings::Changes& changes) {
    return AppSettings().copyWith(changes);
}

// Returns the program's standard output, or an empty string after logging its error output.
// Callers therefore see a failed tool as empty text, not as an error of its own.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started, so a tool that is
    // not installed ends up here too. The exit code is read only once the process has finished.
    // The limit is in milliseconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning() << program << arguments << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The labels a screen reader reads off the panel, row by row in reading order: the note name
// of each cell's accessible label ("4, Вдох, D5, …") without its octave.
QList<QStringList> accessibleRows(const ChartInput& chart) {
    // The rows are recovered from the cells' geometry further down, so the panel gets a definite
    // size first.
    DiagramPanel panel(chart.diagram, {});
    panel.resize(760, 400);
    QList<QPair<QPoint, QString>> cells;
    for (NoteCell* cell : panel.shownCells()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(cell->button());
        const QString name = face->text(QAccessible::Name);
        // Sections count from 0, so in "4, Вдох, D5, …" section 2 is "D5". The pattern below then
        // strips the octave at the end, with its minus sign if it has one, and leaves "D".
        QString note = name.section(QStringLiteral(", "), 2, 2);
        cells.append({cell->geometry().topLeft(),
                      note.remove(QRegularExpression(QStringLiteral("-?\\d+$")))});
    }
    // Sorts top to bottom, then left to right. The loop below starts a new row whenever the top
    // edge changes, so cells of one row must stand next to each other in the list and share
    // exactly the same y.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QList<QStringList> rows;
    // Stands for "no row yet". The first cell's top differs from it and opens a row, which
    // rows.last() needs because it must not be called on an empty list.
    int y = -1;
    for (const auto& [at, note] : cells) {
        if (at.y() != y) {
            rows.append(QStringList());
            y = at.y();
        }
        rows.last().append(note);
    }
    return rows;
}

// The PDF's text lines as words, without the hole numbers' line.
QList<QStringList> pdfLines(const QString& path) {
    QList<QStringList> lines;
    // -layout keeps words that stand side by side on the page on one text line, so a diagram row
    // comes out as one line. The final "-" sends the text to standard output.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // simplified() collapses the runs of blanks that -layout uses for spacing and drops the
        // form feed at a page end. SkipEmptyParts makes a blank line an empty list instead of a
        // list holding one empty word.
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // all_of is true for an empty range, hence the separate check. A line such as "1 2 3 4" is
        // dropped, while "1 -1 2 -2''" stays because "-2''" is not an integer. A row of plain tab
        // numbers would be dropped as well, since "-1" converts too.
        const bool holeNumbers =
            !words.isEmpty() && std::all_of(words.begin(), words.end(), [](const QString& w) {
                bool number = false;
                w.toInt(&number);
                return number;
            });
        if (!words.isEmpty() && !holeNumbers) {
            lines.append(words);
        }
    }
    return lines;
}

// Finds a tuning by its id, so a test does not depend on the order of the list. Returns -1 when no
// tuning has that id.
int tuningIndex(const QString& id) {
    for (int i = 0; i < harpTunings().size(); ++i) {
        if (harpTunings()[i].id() == id) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// test of the same name then runs once per row, reading its columns with QFETCH. Tests that write
// files make their own QTemporaryDir, which removes the files again, so they do not share output.
class ChartTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the others. If the fonts do not load, Qt Test runs none of the tests, which
    // spares a series of misleading failures about text and embedding.
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void headerNamesTheSelection_data() {
        QTest::addColumn<AppSettings>("settings");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("header");
        // A lambda called on the spot, which finds the scale's index by its id so that the
        // constant survives a reordering of the scales.
        const int minorBlues = [] {
            for (int i = 0; i < scaleDefinitions().size(); ++i) {
                if (scaleDefinitions()[i].id == QLatin1String("blues")) {
                    return i;
                }
            }
            return -1;
        }();
        // Key 9 is A, counted in semitones from C. Second position lies a fifth above the harp's
        // key, so the header has to name E as the key played.
        const AppSettings aSecond =
            settingsWith({.keys = KeySelection(9, 2), .scaleIndex = minorBlues});
        QTest::newRow("ru") << aSecond << russian
                            << QStringLiteral(
                                   "Гармоника A · Richter · 2 позиция · E · Минорный блюз");
        QTest::newRow("en") << aSecond << english
                            << QStringLiteral("A harp · Richter · Position 2 · E · Minor blues");
        // Key, position and scale keep their defaults here, which the header shows as C, first
        // position and major. The register appears in this row but not in the two above, which
        // leave it at its default.
        QTest::newRow("solo, high")
            << settingsWith({.tuningIndex = tuningIndex(QStringLiteral("solo")),
                             .harpRegister = HarpRegister::high})
            << russian
            << QStringLiteral("Гармоника C · Solo (12) · High · 1 позиция · C · Ионийский · мажор");
    }
    void headerNamesTheSelection() {
        QFETCH(AppSettings, settings);
        QFETCH(QLocale, locale);
        QFETCH(QString, header);
        QCOMPARE(chartHeader(settings, locale), header);
    }

    // The printed chart reads as the screen reader reads the screen, for every tuning.
    void pdfTextFollowsTheAccessibleDiagram_data() {
        QTest::addColumn<int>("tuning");
        // The rows come from the list itself, so a tuning added there is tested without a change
        // here. Its id names the row in the test output.
        for (int i = 0; i < harpTunings().size(); ++i) {
            QTest::newRow(qPrintable(harpTunings()[i].id())) << i;
        }
    }
    void pdfTextFollowsTheAccessibleDiagram() {
        QFETCH(int, tuning);
        // One ChartInput feeds both the PDF and the panel, so the two cannot differ in their
        // settings. The last argument asks for the piano, which is left out here.
        const ChartInput chart = chartInputFor(
            settingsWith({.keys = KeySelection(2, 2), .tuningIndex = tuning, .slider = true}),
            russian, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.pdf"));
        QString error;
        QVERIFY2(writeCharts({{chart, {}}}, path, ChartFormat::pdf, russian, &error),
                 qPrintable(error));
        const QList<QStringList> expected = accessibleRows(chart);
        // Without this check a panel with no cells would pass, because an empty expected list
        // equals an empty slice of the PDF's lines.
        QVERIFY(expected.size() >= 2);
        const QList<QStringList> lines = pdfLines(path);
        // The header line comes first, then the diagram's lines.
        QVERIFY(lines.size() > expected.size());
        QCOMPARE(lines.mid(1, expected.size()), expected);
    }

    // The legend names the valved bend only on a chart that shows one.
    void legendNamesValvedBends() {
        const HarpTuning& richter = harpTunings()[0];
        // Takes Richter's own reeds and adds a valve to each of the ten blow and ten draw reeds.
        // The reeds being equal, it is the valves that the second legend has to show.
        const HarpTuning valved(QStringLiteral("valved"), QStringLiteral("Valved"),
                                richter.blowReeds(), richter.drawReeds(), std::nullopt,
                                ReedValves{QList<bool>(10, true), QList<bool>(10, true)}, {});
        QTemporaryDir dir;
        QStringList legends;
        for (const AppSettings& settings :
             {AppSettings(), AppSettings({.tuningIndex = 16, .customTunings = {valved}})}) {
            // Both passes write to the same path, so the legend has to be read back before the
            // next chart replaces the file.
            const QString path = dir.filePath(QStringLiteral("chart.pdf"));
            QString error;
            QVERIFY2(writeCharts({{chartInputFor(settings, russian, false), {}}}, path,
                                 ChartFormat::pdf, russian, &error),
                     qPrintable(error));
            // Without a piano the legend is the last line of text on the page.
            legends.append(pdfLines(path).last().join(' '));
        }
        QCOMPARE(legends, QStringList({"Тоника · T Субдоминанта · S Доминанта · D Нота лада",
                                       "Тоника · T Субдоминанта · S Доминанта · D Нота лада "
                                       "Клапанный бенд"}));
    }

    // With tab labels the printed cells and the scale strip carry the tab.
    void tabLabelsArePrinted() {
        const ChartInput chart = chartInputFor(settingsWith({.tabLabels = true}), english, false);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.pdf"));
        QString error;
        QVERIFY2(writeCharts({{chart, {}}}, path, ChartFormat::pdf, english, &error),
                 qPrintable(error));
        const QList<QStringList> lines = pdfLines(path);
        // The C major scale on a C harp, where a minus means draw and each apostrophe a semitone
        // of bend: 1 is C, -1 D, 2 E, -2'' F, -2 G, -3'' A, -3 B and 4 C.
        const QStringList strip = QString("1 -1 2 -2'' -2 -3'' -3 4").split(u' ');
        QVERIFY2(lines.contains(strip), qPrintable(QDebug::toString(lines)));
        // The row of draw bends by one semitone. Hole 5 is absent because its reeds, E and F, have
        // no note between them to bend to.
        QVERIFY(lines.contains(QString("-1' -2' -3' -4' -6'").split(u' ')));
    }

    void pdfEmbedsFontsAndDrawsVectors() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.pdf"));
        QString error;
        const ChartInput chart = chartInputFor(AppSettings(), russian, false);
        // The same chart is passed twice to get a document of two pages, which the pdfinfo check
        // at the end counts.
        QVERIFY2(writeCharts({{chart, {}}, {chart, {}}}, path, ChartFormat::pdf, russian, &error),
                 qPrintable(error));
        const QStringList fonts =
            run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(fonts.size() > 2); // two heading lines, then one line per font
        for (const QString& font : fonts.mid(2)) {
            // Columns: name type encoding emb sub uni object ID
            const QStringList columns = font.simplified().split(QLatin1Char(' '));
            // The flag is counted from the end because a type such as "CID TrueType" contains a
            // blank and shifts the columns after it. A row ending in "yes yes yes 12 0" has emb as
            // its fifth word from the end.
            QVERIFY2(columns.size() >= 7 && columns[columns.size() - 5] == QLatin1String("yes"),
                     qPrintable(font));
        }
        // A further line would mean that some part of the chart was stored as a bitmap instead of
        // being drawn.
        const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(images.size(), 2); // the heading lines only
        QVERIFY(run(QStringLiteral("pdfinfo"), {path})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }

    // The keyboard spans the diagram, C keys with their octaves, below the legend.
    void pianoJoinsOnRequest() {
        // The two inputs differ only in the piano argument, so the difference in height measured
        // below comes from the keyboard.
        const ChartInput plain = chartInputFor(AppSettings(), russian, false);
        const ChartInput withPiano = chartInputFor(AppSettings(), russian, true);
        QVERIFY(!plain.piano);
        // Every cell of the diagram, whatever the display settings hide.
        QList<Pitch> pitches;
        for (const HarpCell& cell : withPiano.diagram.diagram->cells()) {
            pitches.append(cell.pitch);
        }
        QCOMPARE(*withPiano.piano, PianoRange::covering(pitches));
        QVERIFY(ChartRenderer(withPiano).naturalSize().height() >=
                ChartRenderer(plain).naturalSize().height() + 80);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("piano.pdf"));
        QString error;
        QVERIFY2(writeCharts({{withPiano, {}}}, path, ChartFormat::pdf, russian, &error),
                 qPrintable(error));
        const QList<QStringList> lines = pdfLines(path);
        QVERIFY(!lines.isEmpty());
        QStringList octaves;
        // A MIDI number divisible by 12 is a C, such as 60 or 72. These are the white keys
        // expected to carry an octave number.
        for (int midi : withPiano.piano->whites()) {
            if (midi % 12 == 0) {
                octaves.append(Pitch(midi).nameWithOctave(QStringLiteral("C")));
            }
        }
        // Makes sure the comparison below has several labels to work on.
        QVERIFY(octaves.size() >= 3);
        // The filter picks words such as "C5" from the last line. The comparison includes their
        // order, so the labels must run from left to right as whites() lists the keys.
        QCOMPARE(lines.last().filter(QRegularExpression(QStringLiteral("^C-?\\d+$"))), octaves);
        // One label per white key on the last line; the black keys' labels stand above.
        QCOMPARE(lines.last().size(), withPiano.piano->whites().size());
    }

    void svgIsWellFormed() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.svg"));
        QString error;
        QVERIFY2(writeCharts({{chartInputFor(AppSettings(), english, false), {}}}, path,
                             ChartFormat::svg, english, &error),
                 qPrintable(error));
        // Does not go through run(), because with --noout a well-formed file prints nothing, and
        // run() returns the same empty string for a failure. The exit code tells the two apart.
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        QVERIFY(lint.waitForFinished(30000));
        QCOMPARE(lint.exitCode(), 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        // Finding the legend's words in the file shows that the text is kept as text and not
        // turned into outlines.
        QVERIFY(svg.contains("Scale tone"));
        // The hole numbers name Roboto, which a reader of the file may have, not the face the
        // program ships for its own labels.
        QVERIFY(svg.contains("font-family=\"Roboto\" font-size=\"12\" font-weight=\"700\""));
        QVERIFY(!svg.contains(noteFaceFamily().toUtf8()));
    }

    // At 300 dpi each cell's centre carries its role colour.
    void pngHasRoleColoursAtCellCentres() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        const ChartInput chart = chartInputFor(AppSettings(), russian, false);
        QString error;
        QVERIFY2(writeCharts({{chart, {}}}, path, ChartFormat::png, russian, &error),
                 qPrintable(error));
        const QImage image(path);
        QVERIFY(!image.isNull());
        // The image stores its resolution in dots per metre as a whole number. 300 dpi is 11811
        // per metre, and 11811 * 0.0254 gives 299.9994, hence the rounding.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
        const ChartRenderer renderer(chart);
        // Pixels per unit of the renderer's own coordinates. Those are 96 to the inch, so the
        // factor is about 300 / 96 = 3.125, and a cell rectangle times this factor gives its place
        // in the image.
        const qreal scale = image.width() / renderer.naturalSize().width();
        QCOMPARE(qRound(scale * 96), 300);
        struct Probe {
            const char* cell;
            QRgb fill;
        };
        // C harp, first position, major (holes counted from 0): 1 blow C tonic, 2 draw G
        // dominant, 2 blow E other, 5 draw F subdominant.
        for (const Probe& probe :
             {Probe{"0-blow-0", palette::tonicFill}, Probe{"1-draw-0", palette::dominantFill},
              Probe{"1-blow-0", palette::otherToneFill},
              Probe{"4-draw-0", palette::subdominantFill}}) {
            const QRectF cell = renderer.cellRect(QLatin1String(probe.cell));
            // An empty rectangle would send the probe to a pixel that has nothing to do with the
            // cell, so it is ruled out first, and the message names the cell.
            QVERIFY2(!cell.isEmpty(), probe.cell);
            // Beside the label, inside the fill: a quarter in from the cell's left edge.
            const QPoint at((cell.left() + cell.width() * 0.2) * scale, cell.center().y() * scale);
            // name() gives the colour as #rrggbb, so the comparison leaves out alpha.
            QCOMPARE(QColor(image.pixel(at)).name(), QColor::fromRgba(probe.fill).name());
        }
    }

    // A PDF takes several charts as pages, but an SVG set becomes one file per chart. The page's
    // second field goes into the file name: "1" turns set.svg into set-1.svg, and set.svg itself
    // is not written.
    void setsGoToOneFileEach() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.svg"));
        QList<ChartPage> pages;
        for (int position : {1, 2, 3}) {
            pages.append(
                {chartInputFor(settingsWith({.keys = KeySelection(0, position)}), russian, false),
                 QString::number(position)});
        }
        QString error;
        QVERIFY2(writeCharts(pages, path, ChartFormat::svg, russian, &error), qPrintable(error));
        QVERIFY(!QFile::exists(path));
        for (const char* name : {"set-1.svg", "set-2.svg", "set-3.svg"}) {
            QVERIFY2(QFile::exists(dir.filePath(QLatin1String(name))), name);
        }
    }

    // The folder "missing" does not exist, so the file cannot be created. The error has to name
    // the full path, and the empty listing shows that the folder was not created on the way
    // either.
    void failedWriteLeavesNoFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/chart.pdf"));
        QString error;
        QVERIFY(!writeCharts({{chartInputFor(AppSettings(), english, false), {}}}, path,
                             ChartFormat::pdf, english, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Could not save the chart ") + path),
                 qPrintable(error));
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // Without its module an SVG is refused with the reason, and nothing is left behind.
    void svgWithoutItsModuleSaysSo_data() {
        // In the expected texts %1 is the chart's path and %2 the module's. Both lie in a
        // temporary folder, so the test fills them in once it knows the folder.
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("English")
            << english
            << QStringLiteral("Could not save the chart %1: its SVG part of Reedwise (%2) "
                              "is missing or damaged; reinstall Reedwise, or save as "
                              "PDF or PNG");
        QTest::newRow("Russian") << russian
                                 << QStringLiteral(
                                        "Не удалось сохранить схему %1: её часть Reedwise для SVG "
                                        "(%2) отсутствует или повреждена; переустановите Reedwise "
                                        "или сохраните в PDF или PNG");
    }

    void svgWithoutItsModuleSaysSo() {
        QFETCH(QLocale, language);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.svg"));
        // No file is created under this name, which is what makes the module missing.
        const QString module = dir.filePath(QStringLiteral("reedwise_vector.so"));
        QString error;
        QVERIFY(!writeCharts({{chartInputFor(AppSettings(), language, false), {}}}, path,
                             ChartFormat::svg, language, &error, module));
        // arg() with two arguments replaces both markers in one pass, so a percent sign inside a
        // path would not be taken for a marker.
        QCOMPARE(error, said.arg(path, module));
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // The other formats need no module.
        QVERIFY2(writeCharts({{chartInputFor(AppSettings(), language, false), {}}},
                             dir.filePath(QStringLiteral("chart.png")), ChartFormat::png, language,
                             &error, module),
                 qPrintable(error));
    }

    void formatFollowsTheExtension_data() {
        // The format travels as an int so that -1 can stand for "no format". The rows cover an
        // upper-case extension, a dot in a folder name that must not be taken for the file's, an
        // unsupported extension and none at all.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << QStringLiteral("a.pdf") << int(ChartFormat::pdf);
        QTest::newRow("upper") << QStringLiteral("a.SVG") << int(ChartFormat::svg);
        QTest::newRow("png") << QStringLiteral("dir.x/a.png") << int(ChartFormat::png);
        QTest::newRow("jpg") << QStringLiteral("a.jpg") << -1;
        QTest::newRow("none") << QStringLiteral("chart") << -1;
    }
    void formatFollowsTheExtension() {
        QFETCH(QString, path);
        QFETCH(int, format);
        const std::optional<ChartFormat> found = chartFormatOf(path);
        QCOMPARE(found ? int(*found) : -1, format);
    }

    // The paper size comes from the locale's country: A4 for Russia, Letter for the United States.
    void paperFollowsTheLocale() {
        QCOMPARE(defaultChartPageLayout(russian).pageSize().id(), QPageSize::A4);
        QCOMPARE(defaultChartPageLayout(english).pageSize().id(), QPageSize::Letter);
        QCOMPARE(defaultChartPageLayout(english).orientation(), QPageLayout::Landscape);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(ChartTest)
#include "test_chart.moc"
