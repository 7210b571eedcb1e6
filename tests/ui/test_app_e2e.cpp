// The host window with the real platform services, in this process, against the test run's
// X display and sound server: stored settings load, a note played through the controller
// reaches the null sink, and a setup file given at start is asked about once uncovered.
#include "support/wait_task.h"

#include "bendometer/bendometer.h"
#include "host/main_window.h"
#include "host/register_generated_plugins.h"
#include "settings/app_settings.h"
#include "settings/preference_settings_store.h"
#include "ui/app/launch_splash.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace reedwise;

namespace {

// Hands each message box of the application to onShown as it shows.
class MessageBoxWatch : public QObject {
public:
    explicit MessageBoxWatch(std::function<void(QMessageBox*)> onShown)
        : m_onShown(std::move(onShown)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                m_onShown(box);
            }
        }
        return false;
    }

private:
    std::function<void(QMessageBox*)> m_onShown;
};

} // namespace

class TestAppE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storedSettingsLoadAndANoteSounds();
    void aSetupGivenAtStartIsAskedAboutOnceUncovered();
};

void TestAppE2e::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariableIsEmpty("REEDWISE_TEST_SINK")) {
        QSKIP("needs the X display and the sound server that scripts/test.sh starts");
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
}

void TestAppE2e::storedSettingsLoadAndANoteSounds() {
    // Harp key A in second position, English, A4 at 442 Hz, stored through the real store.
    {
        PlatformServices services;
        RegisterGeneratedPlugins(services);
        PreferenceSettingsStore store(services);
        const AppSettings stored({.language = AppLanguage::en,
                                  .keys = KeySelection(9, 2),
                                  .bendometerA4Frequency = 442.0});
        test::waitTask(store.save(stored));
    }

    MainWindow window;
    window.show();
    auto* splash = window.findChild<LaunchSplash*>();
    QVERIFY(splash);
    // The root is made right after the splash's first frame.
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<ReedwiseScreen*>(), 10000);
    QVERIFY(splash->splashVisible());
    auto* screen = window.findChild<ReedwiseScreen*>();
    ReedwiseScreenState& state = screen->state();
    QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!splash->splashVisible(), 10000);
    QCOMPARE(state.settings().keys(), KeySelection(9, 2));
    QCOMPARE(state.tones().first().root, 4); // E
    QCOMPARE(state.meter()->a4Frequency(), 442.0);
    QCOMPARE(screen->appBar()->bendometerButton()->accessibleName(), QStringLiteral("Bendometer"));

    // Record what the sink plays while a note is pressed.
    QSignalSpy messages(&state, &ReedwiseScreenState::notified);
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("-d"), qEnvironmentVariable("REEDWISE_TEST_SINK") + ".monitor",
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=24000"), QStringLiteral("--channels=1"),
                    QStringLiteral("--latency-msec=20")});
    QVERIFY(recorder.waitForStarted(10000));
    QByteArray pcm;
    connect(&recorder, &QProcess::readyReadStandardOutput, this,
            [&] { pcm += recorder.readAllStandardOutput(); });
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() > 0, 10000); // the capture runs

    state.playNote(Pitch(69));
    QTRY_VERIFY_WITH_TIMEOUT(state.soundingMidi() == std::nullopt, 10000); // 650 ms highlight
    // The rest of the short note, and the capture's own delay.
    QTRY_VERIFY_WITH_TIMEOUT(pcm.size() >= 2 * 24000 * 2, 10000);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(10000));
    pcm += recorder.readAllStandardOutput();

    int peak = 0;
    double sum = 0;
    const int count = int(pcm.size() / 2);
    for (int i = 0; i < count; ++i) {
        const int sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        peak = std::max(peak, std::abs(sample));
        sum += double(sample) * sample;
    }
    const double rms = count > 0 ? std::sqrt(sum / count) : 0.0;
    qInfo("captured %d samples, peak %d, rms %.1f", count, peak, rms);
    QCOMPARE(messages.count(), 0);
    QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
    QVERIFY(rms > 50);

    // A change made in the loop's last turn, as when a key and Ctrl+Q arrive together, is
    // written before the window goes (its write would otherwise start on a turn that never
    // comes).
    QVERIFY(state.changeA4Frequency(443.0));
    window.finishSettingsWrites();
    PlatformServices services;
    RegisterGeneratedPlugins(services);
    PreferenceSettingsStore store(services);
    QCOMPARE(test::waitTask(store.load()).bendometerA4Frequency(), 443.0);
}

// A setup file given before the window shows (as the command line gives it): the question
// comes only once the cover has gone and the settings have loaded, and Yes applies it.
void TestAppE2e::aSetupGivenAtStartIsAskedAboutOnceUncovered() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g harp.reedwise.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"kind": "reedwise-setup", "version": 1, "harpKey": 7, "position": 1})");
    file.close();

    MainWindow window;
    window.openSetup(path);
    window.show();
    auto* splash = window.findChild<LaunchSplash*>();
    QVERIFY(splash);

    // What the screen is when the question shows, and its text; then Yes.
    struct Asked {
        QString text;
        bool covered = false;
        bool loading = false;
    };
    std::optional<Asked> asked;
    MessageBoxWatch watch([&](QMessageBox* box) {
        auto* screen = window.findChild<ReedwiseScreen*>();
        asked = Asked{box->text(), splash->splashVisible(), !screen || screen->state().loading()};
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Yes)->click(); });
    });

    QTRY_VERIFY_WITH_TIMEOUT(asked.has_value(), 20000);
    // Kept for the next start (awaited first: a write still queued when the test ends would
    // be cut off with the application).
    {
        PlatformServices services;
        RegisterGeneratedPlugins(services);
        PreferenceSettingsStore store(services);
        QTRY_COMPARE_WITH_TIMEOUT(test::waitTask(store.load()).keys(), KeySelection(7, 1), 10000);
    }
    QVERIFY(!asked->covered);
    QVERIFY(!asked->loading);
    QVERIFY2(asked->text.startsWith(QStringLiteral("Apply the setup from g harp.reedwise.json?")),
             qPrintable(asked->text));
    // The diagram shows the G harp in first position.
    auto* screen = window.findChild<ReedwiseScreen*>();
    QTRY_COMPARE(screen->state().settings().keys(), KeySelection(7, 1));
    const QList<QAbstractButton*> cells = screen->findChildren<QAbstractButton*>();
    QVERIFY(std::any_of(cells.begin(), cells.end(), [](const QAbstractButton* cell) {
        return cell->accessibleName().startsWith(QStringLiteral("1, Blow, G3, "));
    }));
}

QTEST_MAIN(TestAppE2e)
#include "test_app_e2e.moc"
