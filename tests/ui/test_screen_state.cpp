// The screen controller against fake services and a hand-driven clock.
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "l10n/deployment_settings.h"
#include "l10n/interface_language.h"
#include "settings/app_settings.h"
#include "settings/preference_settings_store.h"
#include "support/wait_task.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QSignalSpy>
#include <QTest>

// Drives the screen controller through its public calls and checks two sides: the state it reports
// at once and the calls that reach the fake store, player, recorder and URL opener. A test builds
// a harness first, then a controller on it, usually through Fixture, and waits for the settings
// load before acting. Immediate effects are compared directly, while queued work is awaited with
// the QTRY macros, which keep the event loop running. Highlight and reference periods end only
// when the test advances the harness timers. The two metatype declarations let optionals serve as
// columns in the data-driven tests.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

using namespace std::chrono_literals;
using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr auto wait = 5000; // generous upper bound for the asynchronous steps

// One controller over one harness, in Russian unless told otherwise.
struct Fixture {
    // The language callback captures this, so a Fixture must stay where it was built. The harness
    // is held by reference through its services and parts, which is why tests declare it before
    // the Fixture and so destroy it afterwards.
    explicit Fixture(ScreenHarness& harness, QStringList preferred = {QStringLiteral("ru")})
        : language([preferred] { return preferred; })
        , state(
              harness.services(), language,
              [this](AppLanguage chosen) { languageCalls.append(chosen); }, harness.parts())
        , messages(&state, &ReedwiseScreenState::notified)
        , redraws(&state, &ReedwiseScreenState::changed) {}

    // Member order matters: language and languageCalls must exist before the controller is
    // constructed with them, and the spies need a finished controller to connect to. Destruction
    // runs in reverse, so the spies go first and the controller goes before the list its callback
    // appends to.
    InterfaceLanguage language;
    QList<AppLanguage> languageCalls;
    ReedwiseScreenState state;
    // Records each user-facing message; a count of 0 is how tests assert that something failed or
    // succeeded silently.
    QSignalSpy messages;
    QSignalSpy redraws;
};

// Builds settings that differ from the defaults only in the three named values; the tests turn the
// result into JSON text to seed the fake store.
AppSettings storedSettings(KeySelection keys, AppLanguage language, double a4) {
    return AppSettings({.language = language, .keys = keys, .bendometerA4Frequency = a4});
}

// A spy entry is the argument list of one emission, so the first index picks the emission and the
// second its first argument, the text. The index must be below the spy's count, so callers compare
// the count first.
QString messageText(const QSignalSpy& spy, int index) {
    return spy.at(index).at(0).toString();
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs a slot with its data provider by
// the _data suffix, so both names must change together. Tests build their own harness and share no
// state, so they can be reordered or run singly.
class TestScreenState : public QObject {
    Q_OBJECT

private slots:
    void freshStartGivesTheDefaults();
    void linkOpening_data();
    void refusedA4ChangesNothing_data();
    void refusedA4ChangesNothing();
    void linkOpening();
    void storedSettingsLoad();
    void unavailableStoreKeepsDefaultsAndSays();
    void failedSaveSays_data();
    void failedSaveSays();
    void disposeDuringLoadDiscardsTheResult();
    void languageAndA4KeepTheNoteSounding();

    void twoQuickTaps();
    void longPressAndRelease();
    void mutedHighlightsWithoutSound();
    void referencePeriodAfterATap();
    void referencePeriodAfterAStop();
    void lifecycleStopsAndRestarts();
    void lifecycleDoesNotRetryAFailedStart();
    void startsAndStopsInOrder();
    void destroyedWithQueuedMicrophoneSteps();
    void playFailure_data();
    void playFailure();
    void noMicrophoneSurvivesReopening();
    void noAudioOutputSaysSoAndGoesOn();
    void packageInfoIsRequestedOnce_data();
    void packageInfoIsRequestedOnce();

private:
    // Starts the load and spins the event loop until it ends, whether the store delivered or
    // failed. The QTRY macros leave by a plain return, so helpers using them have to return void.
    static void load(Fixture& f) {
        f.state.initState();
        QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
    }
    // switchSection toggles, so this expects the section to be closed on entry. Waiting for
    // listening puts the microphone start behind the test before it plays anything.
    static void openBendometer(Fixture& f) {
        f.state.switchSection();
        QTRY_VERIFY_WITH_TIMEOUT(f.state.meter()->listening(), wait);
    }
};

// An empty store counts as a successful load: no message appears, and the language callback still
// runs once, with the system choice. The unavailable store below differs on both points.
void TestScreenState::freshStartGivesTheDefaults() {
    ScreenHarness harness;
    Fixture f(harness);
    // The controller reports loading from construction, before initState has been called.
    QVERIFY(f.state.loading());
    load(f);

    const AppSettings defaults;
    QCOMPARE(f.state.settings(), defaults);
    QCOMPARE(f.state.settings().keys().harpKey(), 0);
    QCOMPARE(f.state.settings().keys().position(), 1);
    QCOMPARE(f.state.settings().tuningIndex(), 0);
    QCOMPARE(f.state.settings().scaleIndex(), 0);
    QCOMPARE(f.state.settings().volume(), 0.4);
    QCOMPARE(f.state.settings().tempo(), 90);
    QCOMPARE(f.state.meter()->a4Frequency(), 440.0);
    QCOMPARE(f.state.diagram().tuning().id(), QStringLiteral("richter"));
    QCOMPARE(f.state.tones().first().root, 0);
    // The tonic again as degree 8 closes the scale notes.
    QCOMPARE(f.state.scaleNotes().size(), f.state.tones().size() + 1);
    QCOMPARE(f.state.scaleNotes().last().root, 0);
    QCOMPARE(f.state.scaleNotes().last().degree.label(), QStringLiteral("8"));
    QCOMPARE(f.messages.count(), 0);
    QCOMPARE(f.languageCalls, QList<AppLanguage>{AppLanguage::system});
    QVERIFY(!f.state.bendometerOpen());
    QVERIFY(!f.state.muted());
}

// Checks that loaded settings reach everything derived from them: tones, scale notes, diagram,
// language callback and meter. With harp key 9 (A) in position 2, the melody key lies a fifth
// higher: 9 + 7 = 16, which wraps to 4.
void TestScreenState::storedSettingsLoad() {
    ScreenHarness harness;
    harness.store->stored = QString::fromStdString(
        storedSettings(KeySelection(9, 2), AppLanguage::en, 442.0).toJsonText());
    Fixture f(harness);
    load(f);

    QCOMPARE(f.state.settings().keys(), KeySelection(9, 2));
    QCOMPARE(f.state.tones().first().root, 4); // melody key E
    QCOMPARE(f.state.scaleNotes().last().root, 4);
    // An A harmonica: hole 1 blows A3, three semitones under the C harp's C4.
    const auto& blow =
        f.state.diagram().grid().at(f.state.diagram().rows().indexOf(HarpRow{Technique::blow, 0}));
    // Rows and grid share their indices, so the row's position selects its cells. Key 9 is tuned
    // downwards from C: 60 + 9 - 12 = 57.
    QCOMPARE(blow.first()->pitch.midi(), 57);
    QCOMPARE(f.languageCalls, QList<AppLanguage>{AppLanguage::en});
    QCOMPARE(f.state.meter()->a4Frequency(), 442.0);
    QCOMPARE(f.messages.count(), 0);
}

// A failed load ends loading, keeps the defaults and shows one message. The language callback is
// not called, because no stored choice was obtained.
void TestScreenState::unavailableStoreKeepsDefaultsAndSays() {
    ScreenHarness harness;
    harness.store->obtainFails = true;
    Fixture f(harness);
    load(f);

    QCOMPARE(f.state.settings(), AppSettings());
    QCOMPARE(f.messages.count(), 1);
    QCOMPARE(messageText(f.messages, 0),
             QStringLiteral("Настройки недоступны. Изменения будут действовать в этом сеансе."));
    QVERIFY(f.languageCalls.isEmpty());

    // Later changes still go to the store, and each failure is told.
    AppSettings::Changes changes;
    // Only fields set in Changes replace the current ones; the rest are carried over by copyWith.
    changes.scaleIndex = 3;
    f.state.change(f.state.settings().copyWith(changes));
    // The new value is in force as soon as change returns; the write's outcome arrives later and
    // adds only the message.
    QCOMPARE(f.state.settings().scaleIndex(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 2, wait);
    QCOMPARE(messageText(f.messages, 1),
             QStringLiteral("Не удалось сохранить настройки. Текущий выбор продолжит работать."));
}

// Refusal and exception are separate ways for a write to fail and must give the same text. The
// regional tags ru-RU and en-GB also show that the message language follows the language part of
// the preferred locale.
void TestScreenState::failedSaveSays_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("message");
    const QString ru =
        QStringLiteral("Не удалось сохранить настройки. Текущий выбор продолжит работать.");
    const QString en =
        QStringLiteral("Could not save settings. Your current selection will remain active.");
    QTest::newRow("refused") << int(FakeStoreState::Outcome::refused)
                             << QStringList{QStringLiteral("ru-RU")} << ru;
    QTest::newRow("throws") << int(FakeStoreState::Outcome::throws)
                            << QStringList{QStringLiteral("ru")} << ru;
    QTest::newRow("english") << int(FakeStoreState::Outcome::throws)
                             << QStringList{QStringLiteral("en-GB")} << en;
}

void TestScreenState::failedSaveSays() {
    QFETCH(int, outcome);
    QFETCH(QStringList, preferred);
    QFETCH(QString, message);
    ScreenHarness harness;
    Fixture f(harness, preferred);
    load(f);
    // One planned outcome covers one write, so the first change fails and the second one further
    // down lands. It is added after the load so that it applies to the change made here.
    harness.store->plannedWrites.push_back({0ms, FakeStoreState::Outcome(outcome)});

    AppSettings::Changes changes;
    changes.bends = false;
    const AppSettings changed = f.state.settings().copyWith(changes);
    f.state.change(changed);
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, wait);
    QCOMPARE(messageText(f.messages, 0), message);
    QCOMPARE(f.state.settings(), changed); // the selection stays in force

    // The next write is attempted and lands.
    changes.bends = true;
    f.state.change(f.state.settings().copyWith(changes));
    QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, wait);
    // A successful save is silent, so the count stays at the one message from the failed write.
    QCOMPARE(f.messages.count(), 1);
}

// Covers both ways a load can outlive its use: the controller disposed but still alive, and the
// controller gone altogether. The closed gate keeps the load waiting, so the order of events is
// certain.
void TestScreenState::disposeDuringLoadDiscardsTheResult() {
    ScreenHarness harness;
    harness.store->stored = QString::fromStdString(
        storedSettings(KeySelection(9, 2), AppLanguage::en, 442.0).toJsonText());
    harness.storeGate->closed = true;
    Fixture f(harness);
    f.state.initState();
    QVERIFY(f.state.loading());
    f.state.dispose();
    // Taken after dispose, so any redraw caused by the late result would show as a difference.
    const int redrawsBefore = f.redraws.count();

    harness.storeGate->open();
    QCoreApplication::processEvents();
    // loading stays true because the discarded result is not allowed to finish the load; settings,
    // messages and language callback are untouched for the same reason.
    QVERIFY(f.state.loading());
    QCOMPARE(f.state.settings(), AppSettings());
    QCOMPARE(f.redraws.count(), redrawsBefore);
    QCOMPARE(f.messages.count(), 0);
    QVERIFY(f.languageCalls.isEmpty());

    // A controller destroyed outright while its load waits: the late result touches nothing.
    harness.storeGate->closed = true;
    InterfaceLanguage language;
    bool called = false;
    // Held by pointer so that the test can destroy it in mid-load. The flag and the language
    // object are declared earlier and outlive it, leaving the callback's reference valid even if
    // it were called late.
    auto doomed = std::make_unique<ReedwiseScreenState>(
        harness.services(), language, [&called](AppLanguage) { called = true; }, harness.parts());
    doomed->initState();
    doomed.reset();
    harness.storeGate->open();
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

// Changing settings must not pass through the stop path. A held note is used because it has no
// highlight timer, so nothing but a stop could end it.
void TestScreenState::languageAndA4KeepTheNoteSounding() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    f.state.playNote(Pitch(67), true);
    QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
    // The generation advances on each stop and each start of a sound, so an equal value later
    // proves that the note was neither stopped nor restarted, which soundingMidi alone could not
    // show.
    const int generation = f.state.playGeneration();

    f.state.changeLanguage(AppLanguage::en);
    f.state.changeA4Frequency(443.0);
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(67));
    QCOMPARE(f.state.playGeneration(), generation);
    QCOMPARE(f.state.settings().language(), AppLanguage::en);
    QCOMPARE(f.state.meter()->a4Frequency(), 443.0);
    QCOMPARE(f.languageCalls.last(), AppLanguage::en);
    // Each of the two changes is written separately, and the last write carries the newest
    // frequency.
    QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 2, wait);
    QVERIFY(harness.store->landed.last().contains(QStringLiteral("443")));
}

// The second tap replaces the first before its sound has started. Highlight and generation move at
// once, while the player and the highlight timer follow asynchronously.
void TestScreenState::twoQuickTaps() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    const int start = f.state.playGeneration();

    f.state.playNote(Pitch(60));
    f.state.playNote(Pitch(64));
    // Each tap: stop, then sound.
    QCOMPARE(f.state.playGeneration(), start + 4);
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(64));
    QTRY_VERIFY_WITH_TIMEOUT(harness.player->played().contains(QStringLiteral("play 64-false.wav")),
                             wait);
    // The 650 ms begin after the play request has gone through, so the test must wait for the
    // timer to exist before advancing the clock. Advancing earlier would not count towards it.
    QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(650ms), 1, wait);
    QCoreApplication::processEvents();
    // The first note's highlight timer never started.
    QCOMPARE(harness.timers->pendingWithDelay(650ms), 1);

    // 649 ms leaves the highlight on and one more millisecond ends it, which pins the period to
    // exactly 650 ms.
    harness.timers->advance(649ms);
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(64));
    harness.timers->advance(1ms);
    QCOMPARE(f.state.soundingMidi(), std::nullopt);
}

// The second argument marks a held note: it gets no highlight timer and sounds until stop. The
// same flag appears in the file name given to the player.
void TestScreenState::longPressAndRelease() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    f.state.playNote(Pitch(62), true);
    QTRY_VERIFY_WITH_TIMEOUT(harness.player->played().contains(QStringLiteral("play 62-true.wav")),
                             wait);
    QCoreApplication::processEvents();
    QCOMPARE(harness.timers->pendingWithDelay(650ms), 0);
    // Far beyond the 650 ms of a tap, so a timer started by mistake would have cleared the note.
    harness.timers->advance(10s);
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(62));

    f.state.stop(); // release
    QCOMPARE(f.state.soundingMidi(), std::nullopt);
    // The highlight goes at once, but the stop reaches the player asynchronously, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(harness.player->calls.last(), QStringLiteral("stop"), wait);
}

// With sound off, a tap only lights the note. The bendometer is opened so that the missing
// reference period is a result of muting and not of a closed section.
void TestScreenState::mutedHighlightsWithoutSound() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    openBendometer(f);
    f.state.toggleSound();
    QVERIFY(f.state.muted());
    const int generation = f.state.playGeneration();

    f.state.playNote(Pitch(65));
    // A sounding tap would advance the generation by 2.
    QCOMPARE(f.state.playGeneration(), generation + 1); // only the stop advanced it
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(65));
    QVERIFY(!f.state.meter()->referencePlaying());
    // With no player to wait for, the timer is already pending when playNote returns.
    QCOMPARE(harness.timers->pendingWithDelay(650ms), 1);
    harness.timers->advance(650ms);
    QCOMPARE(f.state.soundingMidi(), std::nullopt);
    QCOMPARE(harness.player->plays(), 0);
    // Muted taps do not even create the audio output.
    QVERIFY(!f.state.hasAudio());
}

// While a reference plays, the meter is told so. A tap's period is 870 ms, equal to the 650 ms
// highlight plus the 220 ms that follow a stop.
void TestScreenState::referencePeriodAfterATap() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    openBendometer(f);

    f.state.playNote(Pitch(69));
    QVERIFY(f.state.meter()->referencePlaying());
    QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(870ms), 1, wait);
    harness.timers->advance(500ms);
    QVERIFY(f.state.meter()->referencePlaying());

    // A second tap inside the period starts it again.
    f.state.playNote(Pitch(71));
    QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(870ms), 1, wait);
    // Had the first period kept running, it would end 370 ms into this step, since 500 ms of its
    // 870 had passed. Still playing at 869 ms proves that it was replaced.
    harness.timers->advance(869ms);
    QVERIFY(f.state.meter()->referencePlaying());
    harness.timers->advance(1ms);
    QVERIFY(!f.state.meter()->referencePlaying());
    // The end of the period may queue microphone work, so the queue is drained before checking
    // that the meter still listens.
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QVERIFY(f.state.meter()->listening());
}

// A held note has no fixed reference period: it lasts as long as the note, here 3 s, and then 220
// ms more after the stop.
void TestScreenState::referencePeriodAfterAStop() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    openBendometer(f);

    f.state.playNote(Pitch(69), true);
    QTRY_VERIFY_WITH_TIMEOUT(harness.player->played().contains(QStringLiteral("play 69-true.wav")),
                             wait);
    harness.timers->advance(3s);
    QVERIFY(f.state.meter()->referencePlaying());

    f.state.stop();
    // The 220 ms start once the player's stop has completed.
    QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(220ms), 1, wait);
    QVERIFY(harness.player->calls.contains(QStringLiteral("stop")));
    harness.timers->advance(219ms);
    QVERIFY(f.state.meter()->referencePlaying());
    harness.timers->advance(1ms);
    QVERIFY(!f.state.meter()->referencePlaying());
}

// Losing the foreground stops both the note and the microphone; returning restarts the microphone
// only, since the section is still open.
void TestScreenState::lifecycleStopsAndRestarts() {
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    openBendometer(f);
    f.state.playNote(Pitch(60), true);
    QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);

    f.state.applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!f.state.appActive());
    QCOMPARE(f.state.soundingMidi(), std::nullopt);
    // Not listening is not enough: busy must clear too, or the return to the foreground could meet
    // a stop still under way.
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.meter()->listening() && !f.state.meter()->busy(), wait);
    QVERIFY(harness.recorderCalls().contains(QStringLiteral("stop")));
    QTRY_VERIFY_WITH_TIMEOUT(harness.player->calls.contains(QStringLiteral("stop")), wait);

    // Counting from here makes the check independent of the starts made while opening the section.
    const int starts = int(harness.recorderCalls().count(QStringLiteral("start")));
    f.state.applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY_WITH_TIMEOUT(f.state.meter()->listening(), wait);
    QCOMPARE(harness.recorderCalls().count(QStringLiteral("start")), starts + 1);
}

// A failed start is not repeated by the application merely going away and coming back; only the
// user reopening the section tries again.
void TestScreenState::lifecycleDoesNotRetryAFailedStart() {
    ScreenHarness harness;
    // Set through the hook so that the flag is in place before the recorder's first start.
    harness.setUpRecorder = [](test::FakeMicrophoneRecorder& recorder) {
        recorder.failStart = true;
    };
    Fixture f(harness);
    load(f);
    f.state.switchSection();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.meter()->error().isEmpty(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    const int attempts = int(harness.recorderCalls().count(QStringLiteral("start")));

    f.state.applicationStateChanged(Qt::ApplicationHidden);
    f.state.applicationStateChanged(Qt::ApplicationActive);
    // Both state changes may queue steps. Counting before the queue is empty would miss a late
    // retry.
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QCOMPARE(harness.recorderCalls().count(QStringLiteral("start")), attempts);

    // Reopening the section is a user action: it retries.
    f.state.switchSection();
    f.state.switchSection();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QCOMPARE(harness.recorderCalls().count(QStringLiteral("start")), attempts + 1);
}

// Microphone steps run one at a time in the order requested. Holding the recorder's stream keeps a
// start unfinished, so whatever is requested meanwhile has to queue.
void TestScreenState::startsAndStopsInOrder() {
    ScreenHarness harness;
    harness.setUpRecorder = [](test::FakeMicrophoneRecorder& recorder) {
        recorder.holdStream = true;
    };
    Fixture f(harness);
    load(f);

    f.state.switchSection(); // open: the start waits in the recorder
    QTRY_VERIFY_WITH_TIMEOUT(harness.recorderCalls().contains(QStringLiteral("start")), wait);
    f.state.switchSection(); // close: the stop queues behind the start
    QCoreApplication::processEvents();
    // The stop must not overtake the held start, or the stream would open after the section had
    // closed and stay on.
    QVERIFY(!harness.recorderCalls().contains(QStringLiteral("stop")));
    QVERIFY(f.state.microphoneSyncPending());

    harness.recorder->holdStream = false;
    harness.recorder->releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QStringList calls = harness.recorderCalls();
    // indexOf gives the first occurrence, or -1 when absent. A missing stop would therefore fail
    // the comparison too, as no index is below -1.
    QVERIFY2(calls.indexOf(QStringLiteral("start")) < calls.indexOf(QStringLiteral("stop")),
             qPrintable(calls.join(", ")));
    QVERIFY(!f.state.meter()->listening());

    // A step acts on the section as it is when its turn comes: open, close and open again
    // while a start is held end with the microphone running.
    harness.recorder->holdStream = true;
    f.state.switchSection();
    // Waits until the second start has reached the recorder, so that the next two toggles really
    // queue behind it.
    QTRY_COMPARE_WITH_TIMEOUT(harness.recorderCalls().count(QStringLiteral("start")), 2, wait);
    f.state.switchSection();
    f.state.switchSection();
    harness.recorder->holdStream = false;
    harness.recorder->releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QVERIFY(f.state.meter()->listening());
}

// Destroys the controller with one start held and two more steps queued, then lets the held start
// finish. Nothing is compared at the end: the test passes if the late completion touches no
// destroyed object.
void TestScreenState::destroyedWithQueuedMicrophoneSteps() {
    ScreenHarness harness;
    harness.setUpRecorder = [](test::FakeMicrophoneRecorder& recorder) {
        recorder.holdStream = true;
    };
    InterfaceLanguage language;
    auto state = std::make_unique<ReedwiseScreenState>(
        harness.services(), language, [](AppLanguage) {}, harness.parts());
    state->initState();
    QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), wait);
    state->switchSection();
    QTRY_VERIFY_WITH_TIMEOUT(harness.recorderCalls().contains(QStringLiteral("start")), wait);
    state->switchSection();
    state->switchSection();
    QVERIFY(state->microphoneSyncPending());
    state.reset();
    // The recorder may have gone together with the controller, so the pointer is tested before
    // use.
    if (harness.recorder) {
        harness.recorder->holdStream = false;
        harness.recorder->releaseHeld();
    }
    // Gives continuations released above their chance to run while the harness is still alive.
    QCoreApplication::processEvents();
}

void TestScreenState::playFailure_data() {
    QTest::addColumn<bool>("overtaken");
    QTest::newRow("newest request") << false;
    QTest::newRow("stale request") << true;
}

// The held play fails when released. If it is still the newest request, the user is told and the
// highlight is cleared; if a second tap has replaced it, the failure is ignored and must not clear
// the newer note.
void TestScreenState::playFailure() {
    QFETCH(bool, overtaken);
    ScreenHarness harness;
    Fixture f(harness);
    load(f);
    harness.player->holdNextPlay = true;
    harness.player->failHeld = true;

    f.state.playNote(Pitch(60));
    // The request has to be inside the player before the second tap, otherwise it would be dropped
    // earlier and the failure path never reached.
    QTRY_COMPARE_WITH_TIMEOUT(harness.player->held, 1, wait);
    if (overtaken) {
        f.state.playNote(Pitch(62));
    }
    harness.player->release();
    if (overtaken) {
        QTRY_VERIFY_WITH_TIMEOUT(
            harness.player->played().contains(QStringLiteral("play 62-false.wav")), wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(650ms), 1, wait);
        QCOMPARE(f.state.soundingMidi(), std::optional<int>(62));
        QCOMPARE(f.messages.count(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), 1, wait);
        QCOMPARE(messageText(f.messages, 0),
                 QStringLiteral("Не удалось воспроизвести звук. Проверьте устройство вывода "
                                "звука и попробуйте ещё раз."));
        QCOMPARE(f.state.soundingMidi(), std::nullopt);
        // No timer may follow a failed play, since there is no highlight left to end.
        QCOMPARE(harness.timers->pendingWithDelay(650ms), 0);
    }
}

// Seven toggles in a row from a closed section leave it open: four openings and three closings.
// Permission is asked for once per opening, which gives the final count of 4, and the refusal
// message is still standing at the end.
void TestScreenState::noMicrophoneSurvivesReopening() {
    ScreenHarness harness;
    harness.setUpRecorder = [](test::FakeMicrophoneRecorder& recorder) {
        recorder.granted = false;
    };
    Fixture f(harness);
    load(f);
    for (int round = 0; round < 3; ++round) {
        f.state.switchSection();
        f.state.switchSection();
    }
    f.state.switchSection();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.microphoneSyncPending(), wait);
    QVERIFY(f.state.bendometerOpen());
    QCOMPARE(f.state.meter()->error(), Bendometer::accessRefusedMessage);
    QVERIFY(!f.state.meter()->listening());
    QCOMPARE(harness.recorderCalls().count(QStringLiteral("permission")), 4);
}

// Without an audio output each press fails on its own: press 1 brings the count to 1 and press 2
// to 2, and neither leaves a highlight.
void TestScreenState::noAudioOutputSaysSoAndGoesOn() {
    ScreenHarness harness;
    harness.noAudioPlayer = true;
    Fixture f(harness);
    load(f);
    for (int press = 1; press <= 2; ++press) {
        f.state.playNote(Pitch(60 + press));
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.count(), press, wait);
        QCOMPARE(f.state.soundingMidi(), std::nullopt);
    }
    // The rest of the screen goes on.
    f.state.toggleSound();
    f.state.playNote(Pitch(64));
    QCOMPARE(f.state.soundingMidi(), std::optional<int>(64));
    QCOMPARE(f.messages.count(), 2);
}

void TestScreenState::packageInfoIsRequestedOnce_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("delivered") << true;
    QTest::newRow("failed") << false;
}

// The lookup starts with the first request and is made once. The two calls in a row cover a repeat
// while it is in flight, the last call a repeat after it has ended, even in failure.
void TestScreenState::packageInfoIsRequestedOnce() {
    QFETCH(bool, available);
    ScreenHarness harness;
    if (!available) {
        // An empty version makes the fake lookup fail.
        harness.version.reset();
    }
    Fixture f(harness);
    load(f);
    QCOMPARE(harness.versionRequests, 0); // not before the first use
    f.state.requestPackageInfo();
    f.state.requestPackageInfo();
    QTRY_COMPARE_WITH_TIMEOUT(harness.versionRequests, 1, wait);
    if (available) {
        QTRY_VERIFY_WITH_TIMEOUT(f.state.packageInfo().has_value(), wait);
        QCOMPARE(f.state.packageInfo()->version, QStringLiteral("1.2.0"));
        QCOMPARE(f.state.packageInfo()->buildNumber, QStringLiteral("7"));
    } else {
        // There is no visible result to wait for on failure, so pending events are run before
        // checking that nothing was stored and nothing said.
        QCoreApplication::processEvents();
        QVERIFY(!f.state.packageInfo());
        QCOMPARE(f.messages.count(), 0);
    }
    f.state.requestPackageInfo();
    QCOMPARE(harness.versionRequests, 1);
}

// The optional must have exactly the column's type: std::optional(true) deduces optional<bool>,
// and the empty case spells it out. In the row without an opener the outcome is true on purpose,
// showing that the message comes from the missing opener alone.
void TestScreenState::linkOpening_data() {
    QTest::addColumn<bool>("partnerSite");
    QTest::addColumn<QString>("language");
    QTest::addColumn<std::optional<bool>>("outcome"); // none: the opener fails
    QTest::addColumn<bool>("noOpener");
    QTest::addColumn<QString>("message"); // empty: none shown
    const QString supportRu = QStringLiteral("Не удалось открыть страницу поддержки.");
    const QString partnerEn = QStringLiteral("Could not open ") + partnerSiteName() + u'.';
    QTest::newRow("support opened") << false << "ru" << std::optional(true) << false << QString();
    QTest::newRow("support refused") << false << "ru" << std::optional(false) << false << supportRu;
    QTest::newRow("support opener fails")
        << false << "ru" << std::optional<bool>() << false << supportRu;
    QTest::newRow("no opener registered")
        << false << "ru" << std::optional(true) << true << supportRu;
    QTest::newRow("partner site, English, refused")
        << true << "en-US" << std::optional(false) << false << partnerEn;
}

// Links work without a settings load: initState is never called, and the message language comes
// from the preferred list alone.
void TestScreenState::linkOpening() {
    QFETCH(bool, partnerSite);
    QFETCH(QString, language);
    QFETCH(std::optional<bool>, outcome);
    QFETCH(bool, noOpener);
    QFETCH(QString, message);
    ScreenHarness harness;
    harness.urlOpened = outcome;
    harness.noUrlOpener = noOpener;
    Fixture f(harness, {language});
    // waitTask runs the operation to its end, so the checks below need no timeout.
    waitTask(partnerSite ? f.state.openPartnerSite() : f.state.openSupportPage());
    if (!noOpener) {
        QCOMPARE(harness.openedAddresses,
                 QStringList{partnerSite ? partnerSiteAddress() : supportPageAddress()});
    }
    QCOMPARE(f.messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(messageText(f.messages, 0), message);
    }
}

// The finite rows lie just outside the limits. NaN has its own row because it compares false with
// both limits, so a test for too low or too high alone would let it through.
void TestScreenState::refusedA4ChangesNothing_data() {
    QTest::addColumn<std::optional<double>>("frequency");
    QTest::newRow("none") << std::optional<double>();
    QTest::newRow("below 45 Hz") << std::optional(44.99);
    QTest::newRow("above 4000 Hz") << std::optional(4000.01);
    QTest::newRow("not a number") << std::optional(qQNaN());
    QTest::newRow("infinite") << std::optional(qInf());
}

// A refused value returns false and leaves both the settings and the meter alone, so the two
// cannot drift apart.
void TestScreenState::refusedA4ChangesNothing() {
    QFETCH(std::optional<double>, frequency);
    ScreenHarness harness;
    Fixture f(harness);
    f.state.initState();
    QTRY_VERIFY_WITH_TIMEOUT(!f.state.loading(), wait);
    const AppSettings before = f.state.settings();
    QVERIFY(!f.state.changeA4Frequency(frequency));
    QCOMPARE(f.state.settings().bendometerA4Frequency(), before.bendometerA4Frequency());
    QCOMPARE(f.state.meter()->a4Frequency(), before.bendometerA4Frequency());
    // The edges are accepted and stored.
    QVERIFY(f.state.changeA4Frequency(45.0));
    QVERIFY(f.state.changeA4Frequency(4000.0));
    QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 2, wait);
    QCOMPARE(f.state.meter()->a4Frequency(), 4000.0);
}

// Supplies main with an application object, which the event loop behind the waits needs. The moc
// include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestScreenState)
#include "test_screen_state.moc"
