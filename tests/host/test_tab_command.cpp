// The tab command: checking, printing notes and re-tabbing, with its errors, and the real
// program reading standard input.
#include "host/command_line.h"
#include "host/tab_command.h"
#include "ui/chart/chart_command.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;

namespace {

TabRun run(const QStringList& arguments, const QByteArray& standardInput = {},
           const QLocale& locale = QLocale::c()) {
    QCommandLineParser parser;
    ChartOptions charts;
    TabOptions tabs;
    addCommandLineOptions(parser, charts, tabs, locale);
    if (!parser.parse(QStringList{QStringLiteral("reedwise")} + arguments)) {
        return TabRun{-1, {}, parser.errorText()};
    }
    QByteArray bytes = standardInput;
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    return runTabCommand(parser, tabs, charts, locale, input);
}

} // namespace

class TestTabCommand : public QObject {
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
    void readsFiles();
    void tuningFile_data();
    void tuningFile();
    void russianErrors();
    void routing_data();
    void routing();
    void realProgram();
};

void TestTabCommand::runs_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    const QString mary = QStringLiteral("5 -4 4 -4 | 5 5 5");
    QTest::newRow("checked and written back")
        << QStringList{"--tab", "+4  -4\t5"} << QByteArray() << 0 << "4 -4 5\n"
        << "";
    QTest::newRow("plus style") << QStringList{"--tab", mary, "--plus"} << QByteArray() << 0
                                << "+5 -4 +4 -4 | +5 +5 +5\n"
                                << "";
    QTest::newRow("notes") << QStringList{"--tab", "4 -3'' (4 5) la", "--notes"} << QByteArray()
                           << 0 << "C5 A4 (C5 E5) la\n"
                           << "";
    QTest::newRow("notes of an A harp")
        << QStringList{"--tab", "-2 -3' 4", "--harp-key", "A", "--notes"} << QByteArray() << 0
        << "E4 G4 A4\n"
        << "";
    QTest::newRow("second position") << QStringList{"--tab", mary, "--to-position", "2"}
                                     << QByteArray() << 0 << "-7 -6 6 -6 | -7 -7 -7\n"
                                     << "";
    QTest::newRow("G harp, notes kept") << QStringList{"--tab", mary, "--to-harp-key", "G"}
                                        << QByteArray() << 0 << "-6 6 -5 6 | -6 -6 -6\n"
                                        << "";
    QTest::newRow("G harp, degrees kept")
        << QStringList{"--tab", mary, "--to-harp-key", "G", "--keep", "degrees"} << QByteArray()
        << 0 << "5 -4 4 -4 | 5 5 5\n"
        << "";
    QTest::newRow("to country") << QStringList{"--tab", "3 -5 6", "--to-tuning", "country"}
                                << QByteArray() << 0 << "3 -5' 6\n"
                                << "";
    QTest::newRow("lacking notes marked")
        << QStringList{"--tab", "1 -1 4", "--to-register", "high"} << QByteArray() << 0
        << "[C4] [D4] 1\n"
        << "Notes this harp lacks: 2; they are written in brackets, [Bb3].\n";
    QTest::newRow("slider harp") << QStringList{"--tab", "4* -4*",   "--tuning",
                                                "pop",   "--slider", "--notes"}
                                 << QByteArray() << 0 << "Db5 Eb5\n"
                                 << "";
    QTest::newRow("standard input, lines kept")
        << QStringList{"--tab", "-"} << QByteArray("4 -4\n\nlyrics 5\n") << 0
        << "4 -4\n\nlyrics 5\n"
        << "";
    QTest::newRow("errors with line and column")
        << QStringList{"--tab-file", "-"} << QByteArray("4 -4\r\n  11 -5'\n(4 5") << 1 << ""
        << "stdin:2:3: no such hole: 11\n"
           "stdin:2:6: no such bend on this hole and tuning: -5'\n"
           "stdin:3:1: the chord has no closing parenthesis: (4 5\n";
    QTest::newRow("inline tab named tab") << QStringList{"--tab", "4 7o"} << QByteArray() << 1 << ""
                                          << "tab:1:3: no such overbend here, or overbends are "
                                             "off: 7o\n";
    QTest::newRow("bad harp key") << QStringList{"--tab", "4", "--to-harp-key", "H"} << QByteArray()
                                  << 1 << ""
                                  << "reedwise: Invalid value for --to-harp-key: \"H\". Valid: C, "
                                     "Db, D, Eb, E, F, F#, G, Ab, A, Bb, B.\n";
    QTest::newRow("bad keep") << QStringList{"--tab", "4", "--keep", "all"} << QByteArray() << 1
                              << ""
                              << "reedwise: Invalid value for --keep: \"all\". Valid: notes, "
                                 "degrees.\n";
    QTest::newRow("position with kept notes")
        << QStringList{"--tab", "4", "--to-position", "2", "--keep", "notes"} << QByteArray() << 1
        << ""
        << "reedwise: --to-position does not go with --keep notes: the position then follows "
           "from the harp key.\n";
    QTest::newRow("both sources") << QStringList{"--tab", "4", "--tab-file", "x"} << QByteArray()
                                  << 1 << ""
                                  << "reedwise: --tab and --tab-file exclude each other.\n";
}

void TestTabCommand::runs() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    const TabRun result = run(arguments, input);
    QCOMPARE(result.error, error);
    QCOMPARE(result.output, output);
    QCOMPARE(result.exitCode, exitCode);
}

void TestTabCommand::readsFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("blues.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("-2 -3' 4 -4' -4 -5 6\n-7o\n");
    file.close();
    const TabRun read =
        run({"--tab-file", file.fileName(), "--harp-key", "A", "--position", "2", "--notes"});
    QCOMPARE(read.error, QString());
    QCOMPARE(read.output, QStringLiteral("E4 G4 A4 Bb4 B4 D5 E5\nBb5\n"));
    const TabRun missing = run({"--tab-file", dir.filePath(QStringLiteral("none.txt"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.error.contains(QStringLiteral("none.txt")), qPrintable(missing.error));
    // A tuning file that cannot be read, or takes a built-in id, stops the run and is named.
    QFile builtIn(dir.filePath(QStringLiteral("richter.json")));
    QVERIFY(builtIn.open(QIODevice::WriteOnly));
    builtIn.write(R"({"version": 1, "id": "richter", "names": {"en": "R"}, "holes": 1,
                    "blow": ["C4"], "draw": ["D4"]})");
    builtIn.close();
    for (const QString& name : {QStringLiteral("richter.json"), QStringLiteral("none.json")}) {
        const TabRun refused = run({"--tuning-file", dir.filePath(name), "--tab", "4"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.error.contains(name), qPrintable(refused.error));
        QVERIFY(refused.output.isEmpty());
    }
}

// A tuning file of the user's: read on by default, named by its id in --tuning and
// --to-tuning; its valved bends are written 5'v; a bad file is told by its name.
void TestTabCommand::tuningFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    const QString halfValved = qEnvironmentVariable("REEDWISE_SOURCE_DIR") +
                               QStringLiteral("/examples/tunings/half-valved-richter.json");
    QTest::newRow("valved bends read")
        << QStringList{"--tuning-file", halfValved, "--tab", "4 5'v -8'v -3''", "--notes"} << 0
        << "C5 Eb5 Db6 A4\n"
        << "";
    QTest::newRow("a plain bend mark written with its v")
        << QStringList{"--tuning-file", halfValved, "--tab", "5' -10'", "--plus"} << 0
        << "+5'v -10'v\n"
        << "";
    QTest::newRow("overblows re-tabbed as valved bends")
        << QStringList{"--tuning-file", halfValved,   "--tuning",    "richter",
                       "--tab",         "4 4o 5o 6o", "--to-tuning", "half-valved-richter"}
        << 0 << "4 5'v 6'v -7'v\n"
        << "";
    QTest::newRow("no overblow on a valved hole")
        << QStringList{"--tuning-file", halfValved, "--tab", "4o"} << 1 << ""
        << "tab:1:1: no such overbend here, or overbends are off: 4o\n";
    QTest::newRow("a valve mark without a valve")
        << QStringList{"--tab", "-4'v"} << 1 << ""
        << "tab:1:1: no such bend on this hole and tuning: -4'v\n";
    QTest::newRow("the file's id among the valid ones")
        << QStringList{"--tuning-file", halfValved, "--tab", "4", "--tuning", "mine"} << 1 << ""
        << "reedwise: Invalid value for --tuning: \"mine\". Valid: richter, country, paddy, solo, "
           "natural-minor, harmonic-minor, diminished, solo-10, melodic-maker, pentaharp, "
           "power-bender, power-bender-lucky-13, power-draw, power-draw-lucky-13, dorian, pop, "
           "half-valved-richter.\n";
}

void TestTabCommand::tuningFile() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    const TabRun result = run(arguments);
    QCOMPARE(result.error, error);
    QCOMPARE(result.output, output);
    QCOMPARE(result.exitCode, exitCode);
}

void TestTabCommand::russianErrors() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const TabRun result = run({"--tab", "-3''''"}, {}, russian);
    QCOMPARE(result.error, QStringLiteral("tab:1:1: на этом отверстии и строе нет такого бенда: "
                                          "-3''''\n"));
}

void TestTabCommand::routing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("error");
    const int tab = int(CommandLineOptions::Action::convertTab);
    const int exit = int(CommandLineOptions::Action::exit);
    QTest::newRow("tab") << QStringList{"--tab", "4", "--harp-key", "A", "--slider"} << tab << "";
    QTest::newRow("tab file") << QStringList{"--tab-file", "-", "--to-position", "2"} << tab << "";
    QTest::newRow("chart-only option") << QStringList{"--tab", "4", "--scale", "blues"} << exit
                                       << "--scale works only together with --export.";
    QTest::newRow("target without tab")
        << QStringList{"--to-tuning", "paddy"} << exit << "--to-tuning works only with --tab.";
    QTest::newRow("export with a tab") << QStringList{"--export", "a.pdf", "--tab", "4"}
                                       << int(CommandLineOptions::Action::exportCharts) << "";
    QTest::newRow("export with a re-tab")
        << QStringList{"--export", "a.pdf", "--tab", "4", "--to-position", "2"} << exit
        << "--to-position does not go with --export.";
    QTest::newRow("harp key without tab") << QStringList{"--harp-key", "A"} << exit
                                          << "--harp-key works only together with --export.";
}

void TestTabCommand::routing() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, error);
    const CommandLineOptions options =
        parseCommandLine(QStringList{QStringLiteral("reedwise")} + arguments, QLocale::c());
    QCOMPARE(int(options.action), action);
    QVERIFY2(options.error.contains(error), qPrintable(options.error));
    QCOMPARE(options.exitCode, error.isEmpty() ? 0 : 1);
}

// The program itself, with no display: standard input in, the tab out, exit codes.
void TestTabCommand::realProgram() {
    const QString program = qEnvironmentVariable("REEDWISE_EXECUTABLE");
    QVERIFY(!program.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {"--tab-file", "-", "--to-position", "2", "--plus", "--language", "en"});
    QVERIFY(process.waitForStarted());
    process.write("5 -4 4 -4 | 5 5 5\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("-7 -6 +6 -6 | -7 -7 -7\n"));

    // A chart with the tab under it, the tab from standard input.
    QTemporaryDir dir;
    const QString chart = dir.filePath(QStringLiteral("chart.pdf"));
    process.start(program, {"--export", chart, "--tab-file", "-", "--language", "en"});
    QVERIFY(process.waitForStarted());
    process.write("5 -4 4\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QFileInfo(chart).size() > 0);

    process.start(program, {"--tab", "4 -4 -11", "--language", "en"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError(), QByteArray("tab:1:6: no such hole: -11\n"));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestTabCommand)
#include "test_tab_command.moc"
