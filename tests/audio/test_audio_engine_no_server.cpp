#include "audio/note_audio.h"
#include "gate.h"
#include "music/errors.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"

#include <QtTest>

using namespace reedwise;
using namespace reedwise::test;

// Runs with PULSE_SERVER naming a socket that does not exist: no sound server at all.
class TestAudioEngineNoServer : public QObject {
    Q_OBJECT

private slots:
    void playFailsAndNothingHangs();
};

void TestAudioEngineNoServer::playFailsAndNothingHangs() {
    HarmonicaAudio audio([engine = std::make_shared<AudioEngine>()] {
        return std::make_unique<EngineAudioPlayer>(engine);
    });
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

QTEST_GUILESS_MAIN(TestAudioEngineNoServer)
#include "test_audio_engine_no_server.moc"
