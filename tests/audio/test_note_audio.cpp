/*
 * Runs HarmonicaAudio on fake players that log each call as text, so the tests compare exact call
 * sequences instead of sound. Most tests build a Rig, start coroutines such as play, stop or
 * dispose, finish them with waitTask, and then look at the log, the cached tone keys and the files
 * on disk. Where one call has to overtake another, the sample loader waits on a Gate, which keeps
 * the earlier call pending until the test opens it. The log is shared with the players, so it can
 * still be read after they are gone.
 */
#include "audio/harmonica_samples.h"
#include "audio/note_audio.h"
#include "audio/wave_sources_native.h"
#include "gate.h"
#include "music/errors.h"
#include "support/fake_audio_player.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// A resource that cannot be opened gives an empty array, not an error; the loaders below pass it
// on as it is.
QByteArray resourceBytes(int midi) {
    QFile file(HarmonicaSamples::resourcePath(midi));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log that one full fade leaves: 20 volume levels and then the stop, 21 entries in all. From
// 0.8 the first is 19 * 0.8 / 20 = 0.76, the next 0.72, and the last, at k = 0, is 0. The starting
// volume itself is not logged again.
QStringList fadeFrom(double volume) {
    QStringList calls;
    for (int k = 19; k >= 0; --k) {
        calls.append(QStringLiteral("volume %1").arg(k * volume / 20));
    }
    calls.append(QStringLiteral("stop"));
    return calls;
}

// A note player on fake players, writing into a private base directory; fade pauses
// are counted and end at once.
struct Rig {
    // Members are initialised in the order they are declared, so tempBase has its path before base
    // reads it, and log and pauses exist before the lambdas for audio copy them. Keep audio last.
    // The lambdas hold shared pointers of their own and not the Rig.
    explicit Rig(HarmonicaSamples::Loader loader = {}, QString baseDirectory = {})
        : base(baseDirectory.isEmpty() ? tempBase.path() : baseDirectory)
        , audio([log = log] { return std::make_unique<FakeAudioPlayer>(log); },
                HarmonicaAudio::Parts{
                    loader ? std::make_unique<HarmonicaSamples>(std::move(loader))
                           : std::make_unique<HarmonicaSamples>(),
                    std::make_unique<WaveSources>(base),
                    [pauses = pauses](std::chrono::milliseconds) -> QCoro::Task<void> {
                        ++*pauses;
                        co_return;
                    },
                }) {}
    // Runs before any member is destroyed, so the player lets go of its files while tempBase still
    // exists. It also runs when a failed check leaves a test early, so nothing may still block
    // dispose at that point.
    ~Rig() { waitTask(audio.dispose()); }

    // Files and directories directly under the base; an empty list shows that no temporary
    // directory was made or that it was removed again.
    QStringList entries() const {
        return QDir(base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    QTemporaryDir tempBase;
    QString base;
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
    std::shared_ptr<int> pauses = std::make_shared<int>(0);
    HarmonicaAudio audio;
};

} // namespace

class TestNoteAudio : public QObject {
    Q_OBJECT

private slots:
    void playsToneFromItsFile();
    void preparedToneIsMadeAheadWithoutSound();
    void twoQuickPlaysSoundOnlyTheSecond_data();
    void twoQuickPlaysSoundOnlyTheSecond();
    void playDuringLoopFadesItOutAndSwitchesMode();
    void stopFadesOutTheNote();
    void stopWithoutPlayerDoesNothing();
    void stopThenPlayFadesOnce();
    void fortyNinthToneEvictsTheFirstButReusesItsFile();
    void volumeIsClamped_data();
    void volumeIsClamped();
    void playAfterDisposeCreatesNothing();
    void disposeReleasesPlayerAndFiles();
    void disposeOvertakesPendingPlay();
    void destructionWithoutDisposeReleasesEverything();
    void failedToneFailsPlayOnly();
    void uncreatableDirectoryFailsPlayAndQueueGoesOn();
    void failedPlatformPlayFailsThatPlayOnly();
    void failedFadeStepIsSwallowed();
};

void TestNoteAudio::playsToneFromItsFile() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(60), false, 0.5));
    // The release mode has to be set before the sound starts, so the order of the two entries
    // matters.
    QCOMPARE(rig.log->calls, QStringList({"mode stop", "play 60-false.wav 0.5"}));
    QCOMPARE(rig.log->created, 1);
    const QString directory = rig.audio.temporaryDirectory();
    // The temporary directory lies directly in the base, not deeper, and each tone's file is named
    // after its cache key.
    QCOMPARE(QFileInfo(directory).absolutePath(), QFileInfo(rig.base).absoluteFilePath());
    QVERIFY(QFileInfo(directory).fileName().startsWith("reedwise-audio-"));
    QCOMPARE(rig.log->lastPath, directory + "/60-false.wav");
    QFile file(rig.log->lastPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    HarmonicaSamples samples;
    // A second, independent HarmonicaSamples makes the expected bytes, so this also shows that a
    // tone comes out the same each time.
    QCOMPARE(file.readAll(), waitTask(samples.wave(Pitch(60), false)));
    QCOMPARE(rig.audio.cachedToneKeys(), QStringList({"60-false"}));
}

void TestNoteAudio::preparedToneIsMadeAheadWithoutSound() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(60), false, 0.5));
    // The generation number moves on when a call overtakes earlier ones; stop raises it by one,
    // for instance. Preparing a tone must leave it alone, or it would cut off the note that is
    // sounding.
    const int generation = rig.audio.generation();
    waitTask(rig.audio.prepare(Pitch(60), true));
    // Nothing sounds, nothing is overtaken; the tone and its file are there for the hold.
    QCOMPARE(rig.log->calls, QStringList({"mode stop", "play 60-false.wav 0.5"}));
    QCOMPARE(rig.audio.generation(), generation);
    QCOMPARE(rig.audio.cachedToneKeys(), QStringList({"60-false", "60-true"}));
    const QString path = rig.audio.temporaryDirectory() + "/60-true.wav";
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    HarmonicaSamples samples;
    QCOMPARE(file.readAll(), waitTask(samples.wave(Pitch(60), true)));
    // The hold then plays that file, made once.
    waitTask(rig.audio.play(Pitch(60), true, 0.5));
    QCOMPARE(rig.log->lastPath, path);
    QCOMPARE(rig.audio.cachedToneKeys(), QStringList({"60-false", "60-true"}));
}

void TestNoteAudio::twoQuickPlaysSoundOnlyTheSecond_data() {
    QTest::addColumn<bool>("slowLoad");
    QTest::newRow("recording still loading") << true;
    QTest::newRow("recording at hand") << false;
}

void TestNoteAudio::twoQuickPlaysSoundOnlyTheSecond() {
    QFETCH(bool, slowLoad);
    Gate gate;
    // The lambda holds its own copy of the gate, while the test opens the outer one; this works
    // because copies of a Gate share their state. With slowLoad false the loader never waits.
    Rig rig([gate, slowLoad](int midi) -> QCoro::Task<QByteArray> {
        if (slowLoad) {
            co_await gate;
        }
        co_return resourceBytes(midi);
    });
    auto first = rig.audio.play(Pitch(69), false, 0.8);
    auto second = rig.audio.play(Pitch(72), true, 0.8);
    // Even with the recording at hand the first play is unfinished when the second is called, so
    // it can be overtaken in both rows. It then ends without an error and without a log entry:
    // tone 69 appears nowhere below.
    QVERIFY(!first.isReady());
    gate.open();
    waitTask(std::move(first));
    waitTask(std::move(second));
    QCOMPARE(rig.log->calls, QStringList({"mode loop", "play 72-true.wav 0.8"}));
}

void TestNoteAudio::playDuringLoopFadesItOutAndSwitchesMode() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(69), true, 0.8));
    waitTask(rig.audio.play(Pitch(72), false, 0.5));
    QStringList expected{"mode loop", "play 69-true.wav 0.8"};
    expected += fadeFrom(0.8);
    // The new mode comes only after the fade's stop. Switching earlier would change the mode of
    // the loop that is still sounding.
    expected += QStringList{"mode stop", "play 72-false.wav 0.5"};
    QCOMPARE(rig.log->calls, expected);
    // The pauses lie between the 20 volume steps, hence 19; none follows the last step.
    QCOMPARE(*rig.pauses, 19);
    QCOMPARE(rig.log->created, 1);
}

void TestNoteAudio::stopFadesOutTheNote() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(64), true, 1.0));
    const int before = rig.audio.generation();
    waitTask(rig.audio.stop());
    QCOMPARE(rig.audio.generation(), before + 1);
    // Skips the mode and play entries of the first note.
    QCOMPARE(rig.log->calls.mid(2), fadeFrom(1.0));
    // Nothing sounds any more, so a later note starts without a fade.
    waitTask(rig.audio.play(Pitch(64), true, 1.0));
    // 2 entries for the first play and 21 for its fade are skipped; a second fade would show up
    // here before the mode entry.
    QCOMPARE(rig.log->calls.mid(2 + 21), QStringList({"mode loop", "play 64-true.wav 1"}));
}

// The player and the directory are made by the first play, so a stop before it must create
// neither.
void TestNoteAudio::stopWithoutPlayerDoesNothing() {
    Rig rig;
    waitTask(rig.audio.stop());
    QCOMPARE(rig.log->created, 0);
    QVERIFY(rig.log->calls.isEmpty());
    QVERIFY(rig.entries().isEmpty());
}

void TestNoteAudio::stopThenPlayFadesOnce() {
    Gate gate;
    Rig rig([gate](int midi) -> QCoro::Task<QByteArray> {
        // Tone 62 is made from the recording of 60, so this holds up the second play, while 69
        // loads freely.
        if (midi == 60) {
            co_await gate;
        }
        co_return resourceBytes(midi);
    });
    // Declared after rig, so it runs first on leaving. If a check fails early, the gate must open
    // before ~Rig waits for dispose, which would otherwise wait behind the blocked load for good.
    const auto release = qScopeGuard([&] { gate.open(); });
    waitTask(rig.audio.play(Pitch(69), true, 0.4));
    auto stop = rig.audio.stop();
    auto play = rig.audio.play(Pitch(62), false, 0.4);
    // The stop was overtaken before it ran: the loop goes on while the new tone is made.
    QTRY_COMPARE(gate.waiting(), 1);
    QVERIFY(stop.isReady());
    QCOMPARE(rig.log->calls, QStringList({"mode loop", "play 69-true.wav 0.4"}));
    gate.open();
    waitTask(std::move(stop));
    waitTask(std::move(play));
    QStringList expected{"mode loop", "play 69-true.wav 0.4"};
    // One fade only, made by the play: 0.38, 0.36 and so on down to 0.
    expected += fadeFrom(0.4);
    expected += QStringList{"mode stop", "play 62-false.wav 0.4"};
    QCOMPARE(rig.log->calls, expected);
}

void TestNoteAudio::fortyNinthToneEvictsTheFirstButReusesItsFile() {
    Rig rig;
    // Tones 40 to 88, one more than the 48 the cache holds, so 40 drops out and 41 becomes the
    // oldest. Eviction drops the tone from memory only; its file stays.
    for (int midi = 40; midi < 40 + 49; ++midi) {
        waitTask(rig.audio.play(Pitch(midi), false, 0.5));
    }
    QStringList keys = rig.audio.cachedToneKeys();
    QCOMPARE(keys.size(), 48);
    QCOMPARE(keys.front(), "41-false");
    QCOMPARE(keys.back(), "88-false");
    const QString firstFile = rig.audio.temporaryDirectory() + "/40-false.wav";
    QVERIFY(QFile::exists(firstFile));

    // The file is taken as it is, not written again.
    {
        // The inner scope closes the file, so the marker is on disk before the play looks for it.
        QFile file(firstFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("marker");
    }
    waitTask(rig.audio.play(Pitch(40), false, 0.5));
    QCOMPARE(rig.log->calls.back(), "play 40-false.wav 0.5");
    QFile file(firstFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("marker"));
    keys = rig.audio.cachedToneKeys();
    QCOMPARE(keys.size(), 48);
    // Tone 40 came back as a new entry at the end, which pushed out 41. The order is that of
    // insertion, not of last use.
    QCOMPARE(keys.front(), "42-false");
    QCOMPARE(keys.back(), "40-false");

    // Replaying a cached tone neither refreshes nor evicts anything.
    waitTask(rig.audio.play(Pitch(42), false, 0.5));
    QCOMPARE(rig.audio.cachedToneKeys(), keys);
}

void TestNoteAudio::volumeIsClamped_data() {
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("played");
    QTest::newRow("above 1") << 1.7 << "1";
    QTest::newRow("below 0") << -0.3 << "0";
    // NaN fails both comparisons of a plain clamp, so it needs a row of its own; it must end up
    // silent.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
    QTest::newRow("inside") << 0.25 << "0.25";
}

void TestNoteAudio::volumeIsClamped() {
    QFETCH(double, volume);
    QFETCH(QString, played);
    Rig rig;
    waitTask(rig.audio.play(Pitch(62), true, volume));
    QCOMPARE(rig.log->calls.back(), "play 62-true.wav " + played);
}

void TestNoteAudio::playAfterDisposeCreatesNothing() {
    Rig rig;
    waitTask(rig.audio.dispose());
    const int generation = rig.audio.generation();
    auto play = rig.audio.play(Pitch(60), false, 1);
    // Ready at once, without passing through the event loop: after dispose a play is dropped
    // before it is queued, and the generation stays as it was.
    QVERIFY(play.isReady());
    waitTask(std::move(play));
    QCOMPARE(rig.audio.generation(), generation);
    QCOMPARE(rig.log->created, 0);
    QVERIFY(rig.log->calls.isEmpty());
    QVERIFY(rig.entries().isEmpty());
}

void TestNoteAudio::disposeReleasesPlayerAndFiles() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(60), true, 1));
    // Read before dispose, so that there is still a path to check afterwards.
    const QString directory = rig.audio.temporaryDirectory();
    QVERIFY(QFileInfo(directory).isDir());
    waitTask(rig.audio.dispose());
    QVERIFY(rig.audio.isDisposed());
    QCOMPARE(rig.log->calls.back(), "dispose");
    QVERIFY(!QFileInfo::exists(directory));
    QVERIFY(rig.audio.cachedToneKeys().isEmpty());
    waitTask(rig.audio.dispose()); // a second dispose is harmless
}

void TestNoteAudio::disposeOvertakesPendingPlay() {
    Gate gate;
    Rig rig([gate](int midi) -> QCoro::Task<QByteArray> {
        co_await gate;
        co_return resourceBytes(midi);
    });
    auto play = rig.audio.play(Pitch(69), false, 1);
    auto dispose = rig.audio.dispose();
    // Dispose waits for the play that is under way instead of pulling files from under it. Once
    // the gate opens, the overtaken play ends without an error and never creates a player.
    QVERIFY(!dispose.isReady());
    gate.open();
    waitTask(std::move(play));
    waitTask(std::move(dispose));
    QCOMPARE(rig.log->created, 0);
    QVERIFY(rig.entries().isEmpty());
}

void TestNoteAudio::destructionWithoutDisposeReleasesEverything() {
    QTemporaryDir base;
    auto log = std::make_shared<PlayerLog>();
    QString directory;
    {
        // With a null sample source the play below still makes its tone, so HarmonicaAudio has to
        // provide one itself. The base and the log are declared outside this scope: the directory
        // must go with audio, not with the QTemporaryDir.
        HarmonicaAudio audio(
            [log] { return std::make_unique<FakeAudioPlayer>(log); },
            HarmonicaAudio::Parts{nullptr, std::make_unique<WaveSources>(base.path()), {}});
        waitTask(audio.play(Pitch(60), true, 1));
        directory = audio.temporaryDirectory();
        QVERIFY(QFileInfo(directory).isDir());
    }
    QCOMPARE(log->calls.back(), "dispose");
    QVERIFY(!QFileInfo::exists(directory));
}

void TestNoteAudio::failedToneFailsPlayOnly() {
    Rig rig([](int midi) -> QCoro::Task<QByteArray> {
        // Tones 68 and 69 are both made from the recording of 67, so both fail.
        if (midi == 67) {
            throw OperationError(QStringLiteral("нет записи"));
        }
        co_return resourceBytes(midi);
    });
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(rig.audio.play(Pitch(69), false, 1)));
    waitTask(rig.audio.stop());
    waitTask(rig.audio.play(Pitch(60), false, 1));
    // The failed play left no entry, not even a mode: the tone is made before the player is
    // touched.
    QCOMPARE(rig.log->calls, QStringList({"mode stop", "play 60-false.wav 1"}));
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(rig.audio.play(Pitch(68), true, 1)));
}

void TestNoteAudio::uncreatableDirectoryFailsPlayAndQueueGoesOn() {
    QTemporaryDir outer;
    const QString base = outer.filePath("not-a-directory");
    {
        // A plain file where the base directory should be makes it impossible to create anything
        // below it.
        QFile blocker(base);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Rig rig({}, base);
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(rig.audio.play(Pitch(60), false, 1)));
    // The second try fails by itself in the same way, which shows that the first failure did not
    // block the queue.
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(rig.audio.play(Pitch(60), false, 1)));
    waitTask(rig.audio.stop());
    QVERIFY(rig.audio.temporaryDirectory().isEmpty());

    // Once the temporary area is usable again, the next note makes the directory.
    QVERIFY(QFile::remove(base));
    QVERIFY(QDir().mkpath(base));
    waitTask(rig.audio.play(Pitch(60), false, 1));
    QCOMPARE(rig.log->calls.back(), "play 60-false.wav 1");
    QVERIFY(QFile::exists(rig.log->lastPath));
}

void TestNoteAudio::failedPlatformPlayFailsThatPlayOnly() {
    Rig rig;
    // The flag sits in the shared log, so it reaches the player that play has yet to create.
    rig.log->failPlay = true;
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(rig.audio.play(Pitch(60), false, 1)));
    rig.log->failPlay = false;
    waitTask(rig.audio.play(Pitch(62), false, 1));
    QCOMPARE(rig.log->calls.back(), "play 62-false.wav 1");
}

void TestNoteAudio::failedFadeStepIsSwallowed() {
    Rig rig;
    waitTask(rig.audio.play(Pitch(69), true, 0.8));
    // Stays set to the end: stop must finish without throwing, and the play after it must succeed
    // all the same.
    rig.log->failVolume = true;
    waitTask(rig.audio.stop());
    // The fade ended at its failed first step, without stopping the player.
    QCOMPARE(rig.log->calls, QStringList({"mode loop", "play 69-true.wav 0.8"}));
    waitTask(rig.audio.play(Pitch(72), false, 0.5));
    QCOMPARE(rig.log->calls.back(), "play 72-false.wav 0.5");
}

QTEST_GUILESS_MAIN(TestNoteAudio)
#include "test_note_audio.moc"
