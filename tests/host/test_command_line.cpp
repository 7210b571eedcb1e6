// The command line: help and version in the usual form, errors with exit code 1, and Qt's
// own GUI options left for QApplication.
#include "host/command_line.h"

#include <QCoreApplication>
#include <QTest>

using namespace reedwise;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void parse_data();
    void parse();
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
    QTest::newRow("positional") << QStringList{prog, "file.txt"} << false << 1 << QString()
                                << QStringList{"'file.txt'", "--help"};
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

void TestCommandLine::russianMessages() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QStringList bogus{"reedwise", "--bogus"};
    QVERIFY2(parseCommandLine(bogus, russian).error.contains(QStringLiteral("Подробности")),
             qPrintable(parseCommandLine(bogus, russian).error));
    const QString help = parseCommandLine({"reedwise", "--help"}, russian).output;
    QVERIFY2(help.contains(QStringLiteral("губной гармошки")), qPrintable(help));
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
