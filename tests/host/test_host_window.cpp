// Runs the real reedwise executable on the X display of the test run and checks its window
// from outside with xdotool: size, position, title, and the size remembered across launches.
#include "support/run_program.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

namespace {

QString run(const QStringList& args) {
    return reedwise::test::runProgram(QStringLiteral("xdotool"), args);
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensAtDefaultSizeWithTitle();
    void remembersResizedSize();
    void clampsSavedSizeToScreen();
    void ignoresMalformedSavedSize();
    void tinySavedSizeOpensCentred();

private:
    struct Geometry {
        int x, y, width, height;
    };
    // Starts the program, waits for its window and reads its geometry.
    Geometry launch(QProcess& process, QString* windowId = nullptr);
    void quit(QProcess& process);
    QString settingsPath() const { return m_config.path() + "/Reedwise/Reedwise.conf"; }

    QTemporaryDir m_config;
};

void TestHostWindow::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QSKIP("needs the X display that scripts/test.sh starts");
    }
    QVERIFY(m_config.isValid());
    QVERIFY(run({"getdisplaygeometry"}) == QStringLiteral("1920 1080"));
}

TestHostWindow::Geometry TestHostWindow::launch(QProcess& process, QString* windowId) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_config.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(qEnvironmentVariable("REEDWISE_EXECUTABLE"), {});
    if (!process.waitForStarted(10000)) {
        return {};
    }
    const QString id = run({"search", "--sync", "--onlyvisible", "--pid",
                            QString::number(process.processId()), "--name", "^Reedwise"})
                           .split('\n')
                           .value(0);
    if (windowId) {
        *windowId = id;
    }
    Geometry g{};
    for (const QString& line : run({"getwindowgeometry", "--shell", id}).split('\n')) {
        const auto kv = line.split('=');
        if (kv.size() != 2) {
            continue;
        }
        const int v = kv[1].toInt();
        if (kv[0] == "X") {
            g.x = v;
        } else if (kv[0] == "Y") {
            g.y = v;
        } else if (kv[0] == "WIDTH") {
            g.width = v;
        } else if (kv[0] == "HEIGHT") {
            g.height = v;
        }
    }
    return g;
}

void TestHostWindow::quit(QProcess& process) {
    // SIGTERM is turned into a normal quit, which saves the size.
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestHostWindow::opensAtDefaultSizeWithTitle() {
    QProcess p;
    QString id;
    const Geometry g = launch(p, &id);
    QCOMPARE(g.width, 540);
    QCOMPARE(g.height, 720);
    QCOMPARE(g.x, (1920 - 540) / 2);
    QCOMPARE(g.y, (1080 - 720) / 2);
    QCOMPARE(run({"getwindowname", id}), "Reedwise " + qEnvironmentVariable("REEDWISE_VERSION"));
    quit(p);
    QSettings saved(settingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("desktopWindowSize").toStringList(), QStringList({"540", "720"}));
}

void TestHostWindow::remembersResizedSize() {
    {
        QProcess p;
        QString id;
        launch(p, &id);
        run({"windowsize", "--sync", id, "800", "900"});
        // A round trip to the server so the configure event is queued before the signal.
        run({"getwindowgeometry", id});
        quit(p);
    }
    QProcess p;
    const Geometry g = launch(p);
    QCOMPARE(g.width, 800);
    QCOMPARE(g.height, 900);
    QCOMPARE(g.x, (1920 - 800) / 2);
    QCOMPARE(g.y, (1080 - 900) / 2);
    quit(p);
}

void TestHostWindow::clampsSavedSizeToScreen() {
    {
        QSettings saved(settingsPath(), QSettings::IniFormat);
        saved.setValue("desktopWindowSize", QVariantList{3000.0, 900.0});
    }
    QProcess p;
    const Geometry g = launch(p);
    QCOMPARE(g.width, 1920);
    QCOMPARE(g.height, 900);
    QCOMPARE(g.x, 0);
    QCOMPARE(g.y, 90);
    quit(p);
}

void TestHostWindow::ignoresMalformedSavedSize() {
    {
        QSettings saved(settingsPath(), QSettings::IniFormat);
        saved.setValue("desktopWindowSize", QVariantList{600.0, -1.0, 3.0});
    }
    QProcess p;
    const Geometry g = launch(p);
    QCOMPARE(g.width, 540);
    QCOMPARE(g.height, 720);
    quit(p);
}

// Above zero, so taken; the window cannot be that small, and is centred with the size it gets.
void TestHostWindow::tinySavedSizeOpensCentred() {
    {
        QSettings saved(settingsPath(), QSettings::IniFormat);
        saved.setValue("desktopWindowSize", QVariantList{1e-300, 1e-300});
    }
    QProcess p;
    const Geometry g = launch(p);
    QVERIFY(g.width > 0 && g.height > 0);
    QVERIFY2(
        std::abs(g.x + g.width / 2 - 960) <= 1 && std::abs(g.y + g.height / 2 - 540) <= 1,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x).arg(g.y).arg(g.width).arg(g.height)));
    quit(p);
    QSettings saved(settingsPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("desktopWindowSize").toStringList(),
             QStringList({QString::number(g.width), QString::number(g.height)}));
}

QTEST_GUILESS_MAIN(TestHostWindow)
#include "test_host_window.moc"
