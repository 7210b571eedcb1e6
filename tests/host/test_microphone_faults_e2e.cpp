// The host window with the real platform services and the Bendometer listening, against a
// sound server of the test's own that is killed and comes back without the microphone. The
// meter's panel is not built yet, so its message is read from the meter the screen owns.
#include "support/private_sound_server.h"
#include "support/responsiveness_watchdog.h"

#include "bendometer/bendometer.h"
#include "host/main_window.h"
#include "shown_state.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/screen/reedwise_screen.h"

#include <QApplication>
#include <QTest>

#include <csignal>
#include <memory>

using namespace reedwise;
using namespace reedwise::test;

class TestMicrophoneFaultsE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void serverGoneWhileListening_data();
    void serverGoneWhileListening();
    void serverBackWithoutTheMicrophone();

private:
    // Opens the Bendometer section again (closing it first) once earlier steps have ended.
    void reopenBendometer();

    PrivateSoundServer m_server;
    std::unique_ptr<MainWindow> m_window;
    ReedwiseScreenState* m_state = nullptr;
};

void TestMicrophoneFaultsE2e::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X display that scripts/test.sh starts");
    QVERIFY(m_server.start(true));
    m_server.use();
    m_window = std::make_unique<MainWindow>();
    m_state = shownState(*m_window);
    QVERIFY(m_state);
}

void TestMicrophoneFaultsE2e::reopenBendometer() {
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->microphoneSyncPending(), 10000);
    if (m_state->bendometerOpen())
        m_state->switchSection();
    m_state->switchSection();
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->microphoneSyncPending(), 10000);
}

void TestMicrophoneFaultsE2e::serverGoneWhileListening_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << SIGKILL;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestMicrophoneFaultsE2e::serverGoneWhileListening() {
    QFETCH(int, signal);
    QVERIFY(m_server.start(true));
    // The first start after the server came back connects anew.
    for (int attempt = 0; attempt < 40 && !m_state->meter()->listening(); ++attempt) {
        reopenBendometer();
        if (!m_state->meter()->listening())
            QTest::qWait(250);
    }
    QVERIFY(m_state->meter()->listening());

    UiWatchdog watchdog;
    m_server.kill(signal);
    QTRY_COMPARE_WITH_TIMEOUT(m_state->meter()->error(), Bendometer::captureErrorMessage, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_state->meter()->state(), BendometerState::idle, 10000);
    QTest::qWait(500); // the program goes on
    QVERIFY(m_window->isVisible());
    qInfo("longest time the UI did not answer: %lld ms", qlonglong(watchdog.longestGap().count()));
    QVERIFY(watchdog.longestGap() < std::chrono::seconds(1));
}

void TestMicrophoneFaultsE2e::serverBackWithoutTheMicrophone() {
    m_server.kill(SIGKILL);
    QVERIFY(m_server.start(false));
    UiWatchdog watchdog;
    reopenBendometer();
    QCOMPARE(m_state->meter()->error(), Bendometer::startFailedMessage);
    QVERIFY(!m_state->meter()->listening());
    qInfo("longest time the UI did not answer: %lld ms", qlonglong(watchdog.longestGap().count()));
    QVERIFY(watchdog.longestGap() < std::chrono::seconds(1));
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    TestMicrophoneFaultsE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_microphone_faults_e2e.moc"
