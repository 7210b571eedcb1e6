/*
 * Plays a short and a sustained note on QtAudioPlayer with no audio output present; each must end
 * in an OperationError with a message instead of waiting for ever. Stop and dispose must still
 * finish afterwards and leave no temporary directory.
 */
#include "audio/note_audio.h"
#include "gate.h"
#include "music/errors.h"
#include "platform/qt_audio_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>

using namespace reedwise;
using namespace reedwise::test;

// Runs with PULSE_SERVER naming a socket that does not exist: no sound server at all.
class TestQtAudioPlayerNoServer : public QObject {
    Q_OBJECT

private slots:
    void playFailsAndNothingHangs();
};

void TestQtAudioPlayerNoServer::playFailsAndNothingHangs() {
    // The test depends on this: with an output device the plays could succeed.
    QVERIFY(QMediaDevices::audioOutputs().isEmpty());
    HarmonicaAudio audio([] { return std::make_unique<QtAudioPlayer>(); });
    for (const bool sustain : {false, true}) {
        try {
            waitTask(audio.play(Pitch(69), sustain, 1));
            QFAIL("play succeeded without a sound server");
        } catch (const OperationError& error) {
            QVERIFY(!error.message().isEmpty());
        }
    }
    waitTask(audio.stop());
    const QString directory = audio.temporaryDirectory();
    waitTask(audio.dispose());
    QVERIFY(!QFileInfo::exists(directory));
}

QTEST_GUILESS_MAIN(TestQtAudioPlayerNoServer)
#include "test_qt_audio_player_no_server.moc"
