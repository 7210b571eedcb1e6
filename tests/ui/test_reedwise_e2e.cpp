// Runs the real reedwise executable on the test run's X display and looks at its window from
// outside (this test is an X client of its own): the splash colour first, then the main screen
// with its app bar.
#include "support/run_program.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

using reedwise::test::runProgram;

// The window's pixels as they are on the screen now, read from the X server.
QImage capture(const QString& windowId) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    return screen->grabWindow(WId(windowId.toULongLong())).toImage();
}

bool isColor(const QImage& image, QPoint at, QRgb rgb) {
    return !image.isNull() && image.rect().contains(at) &&
           image.pixelColor(at) == QColor::fromRgb(rgb);
}

void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("REEDWISE_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !image.isNull()) {
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name);
    }
}

} // namespace

class TestReedwiseE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTheSplashThenTheMainScreen();

private:
    QTemporaryDir m_config;
};

void TestReedwiseE2e::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QSKIP("needs the X display that scripts/test.sh starts");
    }
    QVERIFY(m_config.isValid());
}

void TestReedwiseE2e::showsTheSplashThenTheMainScreen() {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(qEnvironmentVariable("REEDWISE_EXECUTABLE"), {});
    QVERIFY(app.waitForStarted(10000));
    const QString id = runProgram(QStringLiteral("xdotool"),
                                  {"search", "--sync", "--onlyvisible", "--pid",
                                   QString::number(app.processId()), "--name", "^Reedwise"})
                           .split('\n')
                           .value(0);
    QVERIFY(!id.isEmpty());

    // The first frame that shows anything is the splash; its yellow fills the window.
    QImage first;
    QTRY_VERIFY_WITH_TIMEOUT(
        (first = capture(id), !first.isNull() && first.pixelColor(2, 2) != QColor(Qt::black)),
        20000);
    keep(first, QStringLiteral("1-splash.png"));
    QVERIFY2(isColor(first, QPoint(2, 2), 0xFFF8D292), qPrintable(first.pixelColor(2, 2).name()));
    QVERIFY(isColor(first, QPoint(first.width() - 3, first.height() - 3), 0xFFF8D292));

    // Then the main screen: the app bar's colour at the top, its brick-red rule below.
    QImage main;
    QTRY_VERIFY_WITH_TIMEOUT(
        (main = capture(id), isColor(main, QPoint(main.width() / 2, 2), 0xFFF2DFB5)), 20000);
    keep(main, QStringLiteral("2-main.png"));
    int rule = -1;
    for (int y = 0; y < 120 && rule < 0; ++y) {
        if (isColor(main, QPoint(main.width() / 2, y), 0xFFAA3526)) {
            rule = y;
        }
    }
    QVERIFY(rule > 40);
    QVERIFY(isColor(main, QPoint(main.width() / 2, rule + 3), 0xFFAA3526));
    QVERIFY(!isColor(main, QPoint(main.width() / 2, main.height() / 2), 0xFFF8D292));

    ::kill(pid_t(app.processId()), SIGTERM);
    QVERIFY(app.waitForFinished(20000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

QTEST_MAIN(TestReedwiseE2e)
#include "test_reedwise_e2e.moc"
