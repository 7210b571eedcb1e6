/*
 * Checks how a command line turns into a chart request: which arguments ask for charts, how
 * options, stored settings, tuning files and setup files combine, and which text a refused option
 * gives. The request cases go through one helper that runs a fresh command line parser, then the
 * request builder, and returns a request or an error. They then read the header, diagram switches
 * and tab lines of the pages. Output paths lie in one shared temporary folder, while the example
 * files come from the source tree named by an environment variable.
 */
#include "ui/chart/chart_command.h"

#include "music/tuning_file.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

// The outcome of one command line. A refusal leaves the request empty and puts its text in the
// error, so cases test the request first and print the error when it is unexpectedly missing.
struct Parsed {
    std::optional<ChartRequest> request;
    QString error;
};

// Runs both stages that can refuse a command line. Syntax errors found by the parser return early
// with the parser's own text; otherwise the request builder judges the values and writes its
// message through the error pointer. With no stored settings given the defaults apply, which chart
// a C harp in first position.
Parsed parse(QStringList arguments, const AppSettings& stored = AppSettings(),
             const std::optional<ChartTab>& tab = std::nullopt) {
    QCommandLineParser parser;
    ChartOptions options;
    options.addTo(parser, russian);
    // QCommandLineParser takes the first entry for the program name and skips it, so without this
    // the leading --export would be lost.
    arguments.prepend(QStringLiteral("reedwise"));
    Parsed parsed;
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    // The language list is fixed to Russian instead of being read from the system, so headers and
    // messages come out the same on any machine. It decides only while the settings name no
    // language: the cases that store English get English text.
    parsed.request =
        chartRequestFrom(parser, options, stored, {QStringLiteral("ru-RU")}, &parsed.error, tab);
    return parsed;
}

} // namespace

class ChartCommandTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other cases and skips them if it fails, so none of them works
    // with paths into a folder that could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void onlyExportAsksForCharts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("charts");
        QTest::newRow("none") << QStringList{QStringLiteral("reedwise")} << false;
        QTest::newRow("export") << QStringList{QStringLiteral("reedwise"),
                                               QStringLiteral("--export"), QStringLiteral("a.pdf")}
                                << true;
        QTest::newRow("export=") << QStringList{QStringLiteral("reedwise"),
                                                QStringLiteral("--export=a.pdf")}
                                 << true;
        // After a bare double dash the rest are positional arguments, so this --export is no
        // longer an option.
        QTest::newRow("after --") << QStringList{QStringLiteral("reedwise"), QStringLiteral("--"),
                                                 QStringLiteral("--export")}
                                  << false;
        // The first entry is the program name, even when it looks like an option.
        QTest::newRow("program name") << QStringList{QStringLiteral("--export")} << false;
    }
    void onlyExportAsksForCharts() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, charts);
        QCOMPARE(asksForCharts(arguments), charts);
    }

    // Options not given keep what is stored: the bare command prints the screen's selection.
    void storedSettingsFillTheGaps() {
        const AppSettings stored = AppSettings().copyWith(
            {.language = AppLanguage::en, .keys = KeySelection(7, 3), .slider = true});
        // Key 7 is G, and each position above the first adds a fifth of 7 semitones: 7 + 2 x 7 =
        // 21, which is 9 modulo 12, so position 3 has the tonic A.
        const Parsed bare = parse({QStringLiteral("--export"), path("a.pdf")}, stored);
        QVERIFY2(bare.request, qPrintable(bare.error));
        QCOMPARE(bare.request->pages.size(), 1);
        const ChartInput& chart = bare.request->pages.first().input;
        QCOMPARE(chart.diagram.keys, KeySelection(7, 3));
        QVERIFY(chart.diagram.slider);
        QCOMPARE(chart.header,
                 QStringLiteral("G harp · Richter · Position 3 · A · Ionian · major"));

        // Each option given here beats its stored counterpart, the language included. The position
        // is worked out from the tonic: the harp key A is 9, and 9 + 7 = 16 gives 4, which is E,
        // so E is one fifth up and the header says position 2. The key is accepted in lower case.
        const Parsed given =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--harp-key"),
                   QStringLiteral("a"), QStringLiteral("--tonic"), QStringLiteral("E"),
                   QStringLiteral("--scale"), QStringLiteral("blues"), QStringLiteral("--language"),
                   QStringLiteral("ru"), QStringLiteral("--no-bends"), QStringLiteral("--degrees")},
                  stored);
        QVERIFY2(given.request, qPrintable(given.error));
        const ChartInput& second = given.request->pages.first().input;
        QCOMPARE(second.header,
                 QStringLiteral("Гармоника A · Richter · 2 позиция · E · Минорный блюз"));
        QVERIFY(!second.diagram.bends);
        QVERIFY(second.diagram.numbers);

        // Tab labels replace stored degrees; asked together with degrees they are refused.
        const AppSettings degrees = stored.copyWith({.numbers = true});
        const Parsed tab = parse(
            {QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--tab-labels")}, degrees);
        QVERIFY2(tab.request, qPrintable(tab.error));
        QVERIFY(tab.request->pages.first().input.diagram.tabLabels);
        QVERIFY(!tab.request->pages.first().input.diagram.numbers);
        // The stored degrees alone would have given way to the tab labels; it is the explicit
        // --degrees that makes this a conflict. The message is English because the stored language
        // is.
        const Parsed both = parse({QStringLiteral("--export"), path("a.pdf"),
                                   QStringLiteral("--tab-labels"), QStringLiteral("--degrees")},
                                  degrees);
        QVERIFY(!both.request);
        QCOMPARE(both.error, QStringLiteral("--degrees and --tab-labels exclude each other."));
    }

    // A tab is read on the first page and printed under every page, moved to its position.
    void aTabGoesUnderEachPage() {
        // The first field names the source and the second holds the text. The name becomes the
        // prefix of error messages, as the failing tab below shows.
        const ChartTab mary{QStringLiteral("tab"), QStringLiteral("Mary | 5 -4 4")};
        const Parsed parsed = parse({QStringLiteral("--export"), path("set.pdf"),
                                     QStringLiteral("--positions"), QStringLiteral("1,2")},
                                    AppSettings(), mary);
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        // On a C harp 5, -4 and 4 sound E5, D5 and C5. Position 2 lies a fifth higher, so the
        // second page needs B5, A5 and G5, which are found at -7, -6 and 6. The label before the
        // bar stays, and the note names are lined up under their tab signs.
        QCOMPARE(parsed.request->pages.size(), 2);
        QCOMPARE(parsed.request->pages[0].input.tabLines,
                 QStringList({"Mary | 5  -4 4", "     | E5 D5 C5"}));
        QCOMPARE(parsed.request->pages[1].input.tabLines,
                 QStringList({"Mary | -7 -6 6", "     | B5 A5 G5"}));
        // Blow 5 and draw 5 are only a half tone apart, E5 and F5, which leaves no note between
        // them to bend to. The error gives source, line and column, so the second line of the text
        // is reported as stdin:2:1.
        const Parsed bad = parse({QStringLiteral("--export"), path("a.pdf")}, AppSettings(),
                                 ChartTab{QStringLiteral("stdin"), QStringLiteral("4\n-5'")});
        QVERIFY(!bad.request);
        QCOMPARE(bad.error, QStringLiteral("stdin:2:1: на этом отверстии и строе нет такого "
                                           "бенда: -5'"));
    }

    // Blanks around the commas are ignored, ranges include both ends, and a position named again,
    // directly or through a range, keeps its first place: in "1,3-5, 4" the final 4 adds no page.
    void positionsMakeOnePageEach_data() {
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("a list, twice named once")
            << QStringLiteral("1, 2,12,2") << QStringList{"1", "2", "12"};
        QTest::newRow("a range with a hyphen")
            << QStringLiteral("1-12")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
        QTest::newRow("two dots and the ellipsis the message shows")
            << QStringLiteral("2..3, 11…12") << QStringList{"2", "3", "11", "12"};
        QTest::newRow("mixed") << QStringLiteral("1,3-5, 4") << QStringList{"1", "3", "4", "5"};
    }
    void positionsMakeOnePageEach() {
        QFETCH(QString, positions);
        QFETCH(QStringList, pages);
        const Parsed parsed = parse({QStringLiteral("--export"), path("set.png"),
                                     QStringLiteral("--positions"), positions});
        // The pages are compared as an ordered list of suffixes, so a wrong order fails as well as
        // a missing page. Each suffix must also equal the position the page really charts, which
        // ties the label to the content.
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        QCOMPARE(parsed.request->format, ChartFormat::png);
        QStringList suffixes;
        for (const ChartPage& page : parsed.request->pages) {
            suffixes.append(page.suffix);
            QCOMPARE(page.input.diagram.keys.position(), page.suffix.toInt());
        }
        QCOMPARE(suffixes, pages);
    }

    // --tuning-file charts a tuning file; --tuning takes the ids of the user's own tunings.
    void tuningFilesAndCustomIds() {
        // The variable must hold the root of the source tree. Unset, it reads as an empty string
        // and the example files would be looked for under /examples.
        const QString examples =
            qEnvironmentVariable("REEDWISE_SOURCE_DIR") + QStringLiteral("/examples/tunings/");
        const Parsed file =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--tuning-file"),
                   examples + QStringLiteral("half-valved-richter.json")});
        QVERIFY2(file.request, qPrintable(file.error));
        QCOMPARE(
            file.request->pages.first().input.header,
            QStringLiteral("Гармоника C · Рихтер с полуклапанами · 1 позиция · C · Ионийский · "
                           "мажор"));

        const TuningFileResult paddy =
            readTuningPath(examples + QStringLiteral("paddy-richter-retune.json"));
        QVERIFY(paddy.tuning);
        // The tuning is put into the stored settings because --tuning resolves ids and not paths;
        // the id passed below is found only through this list.
        const AppSettings stored({.customTunings = {*paddy.tuning}});
        const Parsed byId =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--tuning"),
                   QStringLiteral("paddy-richter-retune")},
                  stored);
        QVERIFY2(byId.request, qPrintable(byId.error));
        QVERIFY(byId.request->pages.first().input.header.contains(
            QString::fromUtf8("Падди Рихтер (перестроенный Рихтер)")));
        // The list of accepted ids in the message ends with the user's own tunings, after the
        // built-in ones, so comparing the end is enough and leaves the rest of the list free to
        // change.
        const Parsed unknown =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--tuning"), "nope"},
                  stored);
        QVERIFY2(unknown.error.endsWith(QStringLiteral("pop, paddy-richter-retune.")),
                 qPrintable(unknown.error));

        QFile bad(path("bad.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"version": 2})");
        // Closing flushes the buffered text to disk. The request builder opens the file by its
        // path, so it would otherwise risk reading an empty one.
        bad.close();
        const Parsed refused = parse({QStringLiteral("--export"), path("a.pdf"),
                                      QStringLiteral("--tuning-file"), path("bad.json")});
        QVERIFY(!refused.request);
        QCOMPARE(refused.error, QStringLiteral("Файл строя bad.json пропущен: version: версия "
                                               "схемы 2 не поддерживается (только 1)."));
    }

    // --setup charts a shared setup with the tuning inside it; other options change it.
    void setupFiles() {
        const QString setup =
            qEnvironmentVariable("REEDWISE_SOURCE_DIR") +
            QStringLiteral("/examples/setups/a-harp-blues-half-valved.reedwise.json");
        const Parsed shared =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--setup"), setup});
        QVERIFY2(shared.request, qPrintable(shared.error));
        QCOMPARE(
            shared.request->pages.first().input.header,
            QStringLiteral("Гармоника A · Рихтер с полуклапанами · 2 позиция · E · Минорный блюз"));
        // The setup still supplies the harp key and the tuning, and only the position is replaced.
        // The tonic follows from it: A is 9, and 9 + 14 = 23 gives 11, which is B.
        const Parsed changed =
            parse({QStringLiteral("--export"), path("a.pdf"), QStringLiteral("--setup"), setup,
                   QStringLiteral("--position"), QStringLiteral("3")});
        QVERIFY2(changed.request, qPrintable(changed.error));
        QVERIFY(changed.request->pages.first().input.header.contains(
            QString::fromUtf8("Рихтер с полуклапанами · 3 позиция · B")));

        QFile bad(path("bad.reedwise.json"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Key numbers count semitones from C as 0 to B as 11, so 12 is the first value past the
        // end. The whole setup is refused for it, and the message names the field.
        bad.write(R"({"kind": "reedwise-setup", "version": 1, "harpKey": 12})");
        bad.close();
        const Parsed refused = parse({QStringLiteral("--export"), path("a.pdf"),
                                      QStringLiteral("--setup"), path("bad.reedwise.json")});
        QVERIFY(!refused.request);
        QCOMPARE(refused.error, QStringLiteral("Файл настройки bad.reedwise.json не применён: "
                                               "harpKey: значение 12 здесь недопустимо."));
    }

    // The messages are fragments, since the check looks for them anywhere in the error. Rows that
    // quote accepted values give only the start of the list where it may grow.
    void badOptionsSayWhatIsValid_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString pdf = path("a.pdf");
        QTest::newRow("tuning") << QStringList{QStringLiteral("--export"), pdf,
                                               QStringLiteral("--tuning"),
                                               QStringLiteral("ritcher")}
                                << QStringLiteral("Недопустимое значение --tuning: «ritcher». "
                                                  "Допустимые: richter, ");
        // Scale ids are matched with their case: "blues" is accepted in an earlier case, "Blues"
        // is not.
        QTest::newRow("scale") << QStringList{QStringLiteral("--export"), pdf,
                                              QStringLiteral("--scale"), QStringLiteral("Blues")}
                               << QStringLiteral("Недопустимое значение --scale: «Blues». "
                                                 "Допустимые: major, ");
        QTest::newRow("position 0")
            << QStringList{QStringLiteral("--export"), pdf, QStringLiteral("--position"),
                           QStringLiteral("0")}
            << QStringLiteral("Недопустимое значение --position: «0»");
        // For a list only the offending entry is quoted, here 13 and not the valid 1 before it. A
        // faulty range, as in the next rows, is quoted whole.
        QTest::newRow("position 13")
            << QStringList{QStringLiteral("--export"), pdf, QStringLiteral("--positions"),
                           QStringLiteral("1,13")}
            << QStringLiteral("Недопустимое значение --positions: «13»");
        QTest::newRow("a range past 12")
            << QStringList{QStringLiteral("--export"), pdf, QStringLiteral("--positions"),
                           QStringLiteral("10-13")}
            << QStringLiteral("Недопустимое значение --positions: «10-13»");
        QTest::newRow("a range backwards")
            << QStringList{QStringLiteral("--export"), pdf, QStringLiteral("--positions"),
                           QStringLiteral("5-3")}
            << QStringLiteral("Недопустимое значение --positions: «5-3»");
        QTest::newRow("key") << QStringList{QStringLiteral("--export"), pdf,
                                            QStringLiteral("--harp-key"), QStringLiteral("H")}
                             << QStringLiteral("Недопустимое значение --harp-key: «H». Допустимые: "
                                               "C, Db, D");
        QTest::newRow("extension") << QStringList{QStringLiteral("--export"), path("a.jpg")}
                                   << QStringLiteral("Неизвестный формат файла");
        // The missing folder is reported while the request is being built, before there is
        // anything to write.
        QTest::newRow("folder") << QStringList{QStringLiteral("--export"), path("none/a.pdf")}
                                << QStringLiteral("Папки");
        // Position and tonic both fix the same choice, so they are refused together even where
        // they agree in form and each is valid alone.
        QTest::newRow("both") << QStringList{QStringLiteral("--export"),   pdf,
                                             QStringLiteral("--position"), QStringLiteral("2"),
                                             QStringLiteral("--tonic"),    QStringLiteral("D")}
                              << QStringLiteral("--position, --positions и --tonic исключают");
        QTest::newRow("register") << QStringList{QStringLiteral("--export"), pdf,
                                                 QStringLiteral("--register"),
                                                 QStringLiteral("mid")}
                                  << QStringLiteral("Допустимые: low, standard, high.");
    }
    void badOptionsSayWhatIsValid() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Parsed parsed = parse(arguments);
        QVERIFY(!parsed.request);
        QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
    }

private:
    // Only joins the name to the folder and creates nothing, so a case can name a file, or a
    // folder, that does not exist.
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Deletes the folder with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs with a QCoreApplication only, so building a request must not need a GUI application.
QTEST_GUILESS_MAIN(ChartCommandTest)
#include "test_chart_command.moc"
