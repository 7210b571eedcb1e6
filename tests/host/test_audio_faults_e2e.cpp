// The host window with the real platform services against a sound server of the test's own,
// while the server's devices and the temporary area change under the running program.
#include "sink_capture.h"
#include "support/private_sound_server.h"
#include "support/responsiveness_watchdog.h"

#include "audio/note_audio.h"
#include "host/main_window.h"
#include "shown_state.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/screen/reedwise_screen.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace reedwise;
using namespace reedwise::test;

namespace {

const char* const childCommand = "--play-and-wait";

// The program's folders in the temporary area, whoever made them.
QStringList programFolders() {
    const QDir temp(QDir::tempPath());
    QStringList paths;
    for (const QString& name : temp.entryList(
             {QStringLiteral("reedwise-audio-*"), QStringLiteral("reedwise-player-*")}, QDir::Dirs))
        paths << temp.filePath(name);
    return paths;
}

// Child side: plays one note, says so, and waits to be killed.
int playAndWait() {
    MainWindow window;
    ReedwiseScreenState* state = shownState(window);
    if (!state)
        return 1;
    const QStringList before = programFolders();
    state->playNote(Pitch(69));
    // The folder of the note's file.
    if (!QTest::qWaitFor([&] { return programFolders().size() == before.size() + 1; }, 10000))
        return 1;
    std::puts("played");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

class TestAudioFaultsE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultOutputChangeMovesTheSoundingNote();
    void killedRunsFoldersGoAtTheNextStart();
    void removedDefaultSinkMovesTheNextNoteToTheOther();
    void withoutAnyOutputTheNoteFailsAndANewOneServes();
    void deletedAudioFolderIsMadeAgain();

private:
    // Plays a note and records the sink meanwhile; the loudest sample.
    int playedPeak(const QString& sink);

    PrivateSoundServer m_server;
    QString m_sink = QStringLiteral("out"); // the default output
    std::unique_ptr<MainWindow> m_window;
    ReedwiseScreenState* m_state = nullptr;
};

void TestAudioFaultsE2e::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X display that scripts/test.sh starts");
    QVERIFY(m_server.start(false));
    m_server.use();
    QCOMPARE(m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=second")}),
             0);
    QCOMPARE(m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("out")}), 0);
    m_window = std::make_unique<MainWindow>();
    m_state = shownState(*m_window);
    QVERIFY(m_state);
}

int TestAudioFaultsE2e::playedPeak(const QString& sink) {
    SinkCapture capture(m_server.environment());
    if (!capture.start(sink) || !QTest::qWaitFor([&] { return capture.bytes() > 0; }, 10000))
        return -1;
    m_state->playNote(Pitch(69));
    // The 650 ms highlight, then the rest of the short note and the capture's own delay.
    if (!QTest::qWaitFor([&] { return m_state->soundingMidi() == std::nullopt; }, 10000))
        return -1;
    const qsizetype enough = capture.bytes() + 2 * 24000;
    if (!QTest::qWaitFor([&] { return capture.bytes() >= enough; }, 10000))
        return -1;
    capture.stop();
    return capture.peak();
}

void TestAudioFaultsE2e::defaultOutputChangeMovesTheSoundingNote() {
    QSignalSpy messages(m_state, &ReedwiseScreenState::notified);
    const auto backToOut = qScopeGuard([this] {
        m_state->stop();
        m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("out")});
    });
    m_state->playNote(Pitch(69), true); // a held note, sounding on "out"
    {
        SinkCapture before(m_server.environment());
        QVERIFY(before.start(QStringLiteral("out")));
        QVERIFY(QTest::qWaitFor([&] { return before.peak() > 1000; }, 10000));
    }
    // The user picks the other output while the note sounds: it goes on there.
    QCOMPARE(m_server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("second")}), 0);
    SinkCapture capture(m_server.environment());
    QVERIFY(capture.start(QStringLiteral("second")));
    QVERIFY(QTest::qWaitFor([&] { return capture.bytes() > 0; }, 10000));
    const qsizetype enough = capture.bytes() + 24000; // half a second
    QVERIFY(QTest::qWaitFor([&] { return capture.bytes() >= enough; }, 10000));
    capture.stop();
    QVERIFY2(capture.peak() > 1000, qPrintable(QString::number(capture.peak())));
    QCOMPARE(messages.count(), 0);
}

void TestAudioFaultsE2e::deletedAudioFolderIsMadeAgain() {
    QSignalSpy messages(m_state, &ReedwiseScreenState::notified);
    QVERIFY(playedPeak(m_sink) > 1000);
    const QString folder = m_state->audio().temporaryDirectory();
    QVERIFY(QFileInfo(folder).isDir());
    // A cleaner of the temporary area removes it while the program runs.
    QVERIFY(QDir(folder).removeRecursively());

    const int peak = playedPeak(m_sink);
    QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
    QCOMPARE(messages.count(), 0);
    QVERIFY(QFileInfo(m_state->audio().temporaryDirectory()).isDir());
}

void TestAudioFaultsE2e::killedRunsFoldersGoAtTheNextStart() {
    QVERIFY(playedPeak(m_sink) > 1000); // this instance has its folders
    QProcess killed;
    killed.setProcessEnvironment(m_server.environment());
    killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList before = programFolders();
    killed.start(QCoreApplication::applicationFilePath(), {childCommand});
    QVERIFY(killed.waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += killed.readAllStandardOutput()).contains("played"), 30000);
    QStringList left = programFolders();
    for (const QString& folder : before)
        left.removeAll(folder);
    QCOMPARE(left.size(), 1);
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(10000));
    for (const QString& folder : left)
        QVERIFY(QFileInfo(folder).isDir());
    const QString ours = m_state->audio().temporaryDirectory();
    QVERIFY(QFileInfo(ours).isDir());

    // The next start of the program clears them, and leaves a running instance's alone.
    QProcess next;
    next.setProcessEnvironment(m_server.environment());
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start(qEnvironmentVariable("REEDWISE_EXECUTABLE"), {});
    QVERIFY(next.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo(left[0]).exists(), 10000);
    ::kill(pid_t(next.processId()), SIGTERM);
    QVERIFY(next.waitForFinished(20000));
    QVERIFY(QFileInfo(ours).isDir());
}

void TestAudioFaultsE2e::removedDefaultSinkMovesTheNextNoteToTheOther() {
    QSignalSpy messages(m_state, &ReedwiseScreenState::notified);
    UiWatchdog watchdog;
    QVERIFY(playedPeak(QStringLiteral("out")) > 1000);
    // The headset in use is unplugged under a held note; the other output stays, and the note
    // goes on there.
    m_state->playNote(Pitch(69), true);
    {
        SinkCapture held(m_server.environment());
        QVERIFY(held.start(QStringLiteral("out")));
        QVERIFY(QTest::qWaitFor([&] { return held.peak() > 1000; }, 10000));
    }
    const QString module = m_server.moduleWith(QStringLiteral("sink_name=out"));
    QVERIFY(!module.isEmpty());
    QCOMPARE(m_server.pactl({QStringLiteral("unload-module"), module}), 0);
    m_sink = QStringLiteral("second");
    {
        SinkCapture moved(m_server.environment());
        QVERIFY(moved.start(m_sink));
        QVERIFY(QTest::qWaitFor([&] { return moved.bytes() > 0; }, 10000));
        const qsizetype enough = moved.bytes() + 24000;
        QVERIFY(QTest::qWaitFor([&] { return moved.bytes() >= enough; }, 10000));
        QVERIFY2(moved.peak() > 1000, qPrintable(QString::number(moved.peak())));
    }
    m_state->stop();

    const int peak = playedPeak(m_sink);
    QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
    QCOMPARE(messages.count(), 0);
    const auto gap = watchdog.longestGap();
    qInfo("longest time the UI did not answer: %lld ms", qlonglong(gap.count()));
    QVERIFY(gap < std::chrono::seconds(1));
}

void TestAudioFaultsE2e::withoutAnyOutputTheNoteFailsAndANewOneServes() {
    QSignalSpy messages(m_state, &ReedwiseScreenState::notified);
    UiWatchdog watchdog;
    const QString module = m_server.moduleWith(QStringLiteral("sink_name=") + m_sink);
    QVERIFY(!module.isEmpty());
    QCOMPARE(m_server.pactl({QStringLiteral("unload-module"), module}), 0);
    m_state->playNote(Pitch(69));
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 10000);
    const QStringList playFailed{
        QStringLiteral("Не удалось воспроизвести звук. Проверьте устройство вывода звука и "
                       "попробуйте ещё раз."),
        QStringLiteral("Could not play audio. Check your audio output device and try again.")};
    QVERIFY2(playFailed.contains(messages.at(0).at(0).toString()),
             qPrintable(messages.at(0).at(0).toString()));
    // An output plugged in again plays the next note, without a restart.
    QCOMPARE(m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=third")}),
             0);
    m_sink = QStringLiteral("third");
    const int peak = playedPeak(m_sink);
    QVERIFY2(peak > 1000, qPrintable(QString::number(peak)));
    QCOMPARE(messages.count(), 1);
    qInfo("longest time the UI did not answer: %lld ms", qlonglong(watchdog.longestGap().count()));
    QVERIFY(watchdog.longestGap() < std::chrono::seconds(1));
}

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], childCommand) == 0) {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
        QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
        return playAndWait();
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    TestAudioFaultsE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_audio_faults_e2e.moc"
