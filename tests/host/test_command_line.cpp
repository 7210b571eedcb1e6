// The command line: help and version in the usual form, errors with exit code 1, and Qt's
// own GUI options left for QApplication.
#include "host/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace reedwise;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void setupFile_data();
    void setupFile();
    void russianMessages();
    void decodesArgv();
};

void TestCommandLine::initTestCase() {
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
}

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opensWindow");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");     // expected start of stdout
    QTest::addColumn<QStringList>("errors"); // expected pieces of stderr

    const QString prog = QStringLiteral("/usr/bin/reedwise");
    QTest::newRow("none") << QStringList{prog} << true << 0 << QString() << QStringList();
    QTest::newRow("--version") << QStringList{prog, "--version"} << false << 0
                               << QStringLiteral("Reedwise 1.2.3\n") << QStringList();
    QTest::newRow("-v") << QStringList{prog, "-v"} << false << 0
                        << QStringLiteral("Reedwise 1.2.3\n") << QStringList();
    QTest::newRow("--help") << QStringList{prog, "--help"} << false << 0
                            << QStringLiteral("Usage: ") << QStringList();
    QTest::newRow("-h") << QStringList{prog, "-h"} << false << 0 << QStringLiteral("Usage: ")
                        << QStringList();
    QTest::newRow("help wins over an unknown positional")
        << QStringList{prog, "--help", "stray"} << false << 0 << QStringLiteral("Usage: ")
        << QStringList();
    QTest::newRow("--bogus") << QStringList{prog, "--bogus"} << false << 1 << QString()
                             << QStringList{"reedwise: ", "'bogus'", "Try 'reedwise --help'"};
    QTest::newRow("-x") << QStringList{prog, "-x"} << false << 1 << QString()
                        << QStringList{"'x'", "--help"};
    QTest::newRow("bogus after a good option") << QStringList{prog, "--version", "--bogus"} << false
                                               << 1 << QString() << QStringList{"'bogus'"};
    // One positional argument is a setup file for the window (setupFile below); more are not.
    QTest::newRow("two positionals") << QStringList{prog, "a.reedwise.json", "file.txt"} << false
                                     << 1 << QString() << QStringList{"'file.txt'", "--help"};
    QTest::newRow("an empty positional")
        << QStringList{prog, ""} << false << 1 << QString() << QStringList{"''", "--help"};
    QTest::newRow("a setup file with --export")
        << QStringList{prog, "--export", "out.pdf", "a.reedwise.json"} << false << 1 << QString()
        << QStringList{"'a.reedwise.json'", "--setup a.reedwise.json", "--help"};
    QTest::newRow("a setup file with --tab")
        << QStringList{prog, "--tab", "4 -4", "a.reedwise.json"} << false << 1 << QString()
        << QStringList{"'a.reedwise.json'", "--tab", "--help"};
    QTest::newRow("-platform xcb")
        << QStringList{prog, "-platform", "xcb"} << true << 0 << QString() << QStringList();
    QTest::newRow("--style=fusion -reverse") << QStringList{prog, "--style=fusion", "-reverse"}
                                             << true << 0 << QString() << QStringList();
    QTest::newRow("-platform without its value")
        << QStringList{prog, "-platform"} << false << 1 << QString() << QStringList{"platform"};
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, opensWindow);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QStringList, errors);

    const CommandLineOptions options = parseCommandLine(arguments, QLocale::c());
    QCOMPARE(options.needsWindow(), opensWindow);
    QCOMPARE(options.exitCode, exitCode);
    if (output.isEmpty()) {
        QVERIFY2(options.output.isEmpty(), qPrintable(options.output));
    } else {
        QVERIFY2(options.output.startsWith(output), qPrintable(options.output));
    }
    if (errors.isEmpty()) {
        QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    }
    for (const QString& piece : errors) {
        QVERIFY2(options.error.contains(piece), qPrintable(options.error));
    }
    if (!options.error.isEmpty()) {
        QVERIFY(options.error.endsWith(u'\n'));
    }
}

void TestCommandLine::setupFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // relative to the working directory unless absolute

    const QString prog = QStringLiteral("reedwise");
    QTest::newRow("none") << QStringList{prog} << QString();
    QTest::newRow("relative") << QStringList{prog, "mine.reedwise.json"}
                              << QStringLiteral("mine.reedwise.json");
    QTest::newRow("in a folder, with a space") << QStringList{prog, "shared/my harp.reedwise.json"}
                                               << QStringLiteral("shared/my harp.reedwise.json");
    QTest::newRow("absolute, any name") << QStringList{prog, "/tmp/from a friend.json"}
                                        << QStringLiteral("/tmp/from a friend.json");
    QTest::newRow("after -- it may start with a dash")
        << QStringList{prog, "--", "-odd.reedwise.json"} << QStringLiteral("-odd.reedwise.json");
    QTest::newRow("beside Qt's options")
        << QStringList{prog, "-platform", "xcb", "mine.reedwise.json", "-reverse"}
        << QStringLiteral("mine.reedwise.json");
}

void TestCommandLine::setupFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const CommandLineOptions options = parseCommandLine(arguments, QLocale::c());
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QVERIFY(options.needsWindow());
    QCOMPARE(options.setupFile,
             expected.isEmpty() ? QString() : QDir::current().absoluteFilePath(expected));
    if (!expected.isEmpty()) {
        QVERIFY(QFileInfo(options.setupFile).isAbsolute());
    }
}

void TestCommandLine::russianMessages() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QStringList bogus{"reedwise", "--bogus"};
    QVERIFY2(parseCommandLine(bogus, russian).error.contains(QStringLiteral("Подробности")),
             qPrintable(parseCommandLine(bogus, russian).error));
    const QString help = parseCommandLine({"reedwise", "--help"}, russian).output;
    QVERIFY2(help.contains(QStringLiteral("губной гармошки")), qPrintable(help));
    const QString setupWithExport =
        parseCommandLine({"reedwise", "--export", "out.pdf", "a.reedwise.json"}, russian).error;
    QVERIFY2(
        setupWithExport.contains(QStringLiteral("«a.reedwise.json» открывается только в окне")),
        qPrintable(setupWithExport));
    // The version line is the same in every language.
    QCOMPARE(parseCommandLine({"reedwise", "--version"}, russian).output,
             QStringLiteral("Reedwise 1.2.3\n"));
}

void TestCommandLine::decodesArgv() {
    QByteArray a0("reedwise"), a1("--version");
    char* argv[] = {a0.data(), a1.data(), nullptr};
    QCOMPARE(commandLineArguments(2, argv), QStringList({"reedwise", "--version"}));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
