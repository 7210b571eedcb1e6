// The scale playback on the real screen controller, with a scripted player and fake timers:
// the beat, the order of the notes, every way it stops, muted and failing notes.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/scale/scale_panel.h"
#include "ui/scale/scale_play_button.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr auto wait = 5000;
constexpr auto up = ScalePlaybackDirection::ascending;
constexpr auto down = ScalePlaybackDirection::descending;

struct Fixture {
    explicit Fixture(ScreenHarness& h, std::optional<QString> stored = std::nullopt)
        : harness(h)
        , language([] { return QStringList{QStringLiteral("ru")}; }) {
        if (stored) {
            harness.store->stored = *stored;
        }
        state = std::make_unique<ReedwiseScreenState>(
            harness.services(), language, [](AppLanguage) {}, harness.parts());
        state->initState();
    }
    ~Fixture() {
        // The player's queued tasks and the last saves end before the controller goes.
        const bool hadAudio = state->hasAudio();
        state->dispose();
        if (hadAudio) {
            QTRY_VERIFY_WITH_TIMEOUT(harness.player->calls.contains(QStringLiteral("dispose")),
                                     wait);
        }
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->activeWrites, 0, wait);
        QTest::qWait(0);
    }

    // The MIDI numbers of the short notes played so far.
    QList<int> played() const {
        QList<int> midis;
        for (const QString& call : harness.player->calls.filter(QStringLiteral("play "))) {
            midis.append(call.mid(5, call.indexOf(QLatin1Char('-')) - 5).toInt());
        }
        return midis;
    }
    // Advances one beat and waits for the note it starts.
    void nextNote(std::chrono::milliseconds beat) {
        const qsizetype before = harness.player->plays();
        harness.timers->advance(beat);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), before + 1, wait);
    }

    ScreenHarness& harness;
    InterfaceLanguage language;
    std::unique_ptr<ReedwiseScreenState> state;
};

} // namespace

class TestScalePlayback : public QObject {
    Q_OBJECT
private slots:
    // Tonic to octave on the default harp, one beat apart; the end fades the last note and
    // gives the buttons back.
    void ascendingPlaysTheScaleOneBeatApart() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleScalePlayback(up);
        QCOMPARE(f.state->scaleDirection(), std::optional(up));
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        for (int i = 1; i < 8; ++i) {
            f.nextNote(667ms);
        }
        QCOMPARE(f.played(), (QList<int>{60, 62, 64, 65, 67, 69, 71, 72}));
        QCOMPARE(f.state->scaleDirection(), std::optional(up));
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.timers->advance(667ms);
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->calls.last(), QStringLiteral("stop"), wait);
        QCOMPARE(harness.timers->pendingWithDelay(667ms), 0);
        QCOMPARE(harness.player->plays(), 8);
    }

    void beatFollowsTheStoredTempo_data() {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("beat");
        QTest::newRow("40") << 40 << 1500;
        QTest::newRow("120") << 120 << 500;
        QTest::newRow("200") << 200 << 300;
    }
    void beatFollowsTheStoredTempo() {
        QFETCH(int, tempo);
        QFETCH(int, beat);
        ScreenHarness harness;
        Fixture f(harness, QStringLiteral(R"({"version":1,"tempo":%1})").arg(tempo));
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        QCOMPARE(f.state->settings().tempo(), tempo);
        f.state->toggleScalePlayback(down);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(std::chrono::milliseconds(beat)),
                                  1, wait);
        f.nextNote(std::chrono::milliseconds(beat));
        QCOMPARE(f.played(), (QList<int>{72, 71}));
    }

    // The other button stops the running playback and starts its own from its first note.
    void switchingDirectionRestartsFromTheRoot() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        f.nextNote(667ms);
        f.nextNote(667ms);
        f.state->toggleScalePlayback(down);
        QCOMPARE(f.state->scaleDirection(), std::optional(down));
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 4, wait);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        f.nextNote(667ms);
        QCOMPARE(f.played(), (QList<int>{60, 62, 64, 72, 71}));
    }

    // A note that starts late does not push the later beats back: they stay on the grid of the
    // first note's start.
    void beatsStayOnTheGridWhenANoteStartsLate() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.player->holdNextPlay = true;
        harness.timers->advance(667ms);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->held, 1, wait);
        harness.timers->advance(120ms); // the output takes its time with the second note
        harness.player->release();
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(547ms), 1, wait);
        f.nextNote(547ms);
        QCOMPARE(f.played(), (QList<int>{60, 62, 64}));
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
    }

    // On an output with a sample clock every note after the first is handed over ahead of its
    // beat, placed at the first note's frame + i beats of frames, and lights on its beat.
    void clockedOutputGetsEachNoteAheadAtItsFrame() {
        ScreenHarness harness;
        harness.player->clockRate = 32000;
        harness.player->clockNow = 1000;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        const auto lead = ReedwiseScreenState::scaleLead;
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms - lead), 1, wait);
        f.nextNote(667ms - lead);
        QCOMPARE(f.state->soundingMidi(), std::optional(60)); // the second is not heard yet
        harness.timers->advance(lead);
        QCOMPARE(f.state->soundingMidi(), std::optional(62));
        for (int i = 2; i < 8; ++i) {
            // Handed over one beat after the previous hand-over.
            QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
            f.nextNote(667ms - lead);
            harness.timers->advance(lead);
        }
        QList<std::optional<SampleTime>> frames{std::nullopt};
        for (int i = 1; i < 8; ++i) {
            frames.append(1000 + i * 21344); // 667 ms at 32000 Hz
        }
        QCOMPARE(harness.player->startsAskedFor, frames);
        QCOMPARE(f.played(), (QList<int>{60, 62, 64, 65, 67, 69, 71, 72}));
        // The end comes on the beat after the last note (its timer started with the last
        // note's hand-over, a lead early), faded on the output's clock.
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms + lead), 1, wait);
        harness.timers->advance(667ms - 1ms);
        QCOMPARE(f.state->scaleDirection(), std::optional(up));
        harness.timers->advance(1ms);
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(harness.player->calls.contains(QStringLiteral("fade 20 x 1 ms")),
                                 wait);
    }

    // Every stop ends the playback: nothing more plays when the beat would have come.
    void everyStopEndsThePlayback_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("same button") << QStringLiteral("same button");
        QTest::newRow("a tapped note") << QStringLiteral("tap");
        QTest::newRow("a selection change") << QStringLiteral("change");
        QTest::newRow("the same selection again") << QStringLiteral("same change");
        QTest::newRow("muting") << QStringLiteral("mute");
        QTest::newRow("the Bendometer") << QStringLiteral("bendometer");
    }
    void everyStopEndsThePlayback() {
        QFETCH(QString, how);
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        f.nextNote(667ms);
        if (how == QLatin1String("same button")) {
            f.state->toggleScalePlayback(up);
        } else if (how == QLatin1String("tap")) {
            f.state->playNote(Pitch(50));
        } else if (how == QLatin1String("change")) {
            f.state->change(f.state->settings().copyWith({.scaleIndex = 2}));
        } else if (how == QLatin1String("same change")) {
            f.state->change(f.state->settings());
        } else if (how == QLatin1String("mute")) {
            f.state->toggleSound();
        } else {
            f.state->switchSection();
        }
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
        QTest::qWait(10);
        const QList<int> before = f.played();
        harness.timers->advance(3000ms);
        QTest::qWait(10);
        QCOMPARE(f.played(), before);
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->activeWrites, 0, wait);
    }

    // Muted, the playback steps through the notes and lights them, without a sound.
    void mutedPlaybackStepsSilently() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->toggleSound();
        f.state->toggleScalePlayback(up);
        QList<int> lit{*f.state->soundingMidi()};
        for (int i = 1; i < 8; ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
            harness.timers->advance(667ms);
            QVERIFY(f.state->soundingMidi());
            lit.append(*f.state->soundingMidi());
        }
        QCOMPARE(lit, (QList<int>{60, 62, 64, 65, 67, 69, 71, 72}));
        QCOMPARE(harness.player->plays(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(harness.timers->pendingWithDelay(667ms), 1, wait);
        harness.timers->advance(667ms);
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
    }

    // A note that fails shows the play message once and ends the playback.
    void failingNoteEndsThePlaybackWithOneMessage() {
        ScreenHarness harness;
        harness.player->failPlay = true;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        QSignalSpy messages(f.state.get(), &ReedwiseScreenState::notified);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, wait);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("Не удалось воспроизвести звук. Проверьте устройство вывода "
                                "звука и попробуйте ещё раз."));
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
        QCOMPARE(harness.timers->pendingWithDelay(667ms), 0);
        harness.timers->advance(3000ms);
        QTest::qWait(10);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(harness.player->plays(), 1);
    }

    // The root is the lowest tonic on show: with bends off the hole 3 bend does not count,
    // with the Bendometer open it does again.
    void rootFollowsTheShownCells() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        f.state->change(f.state->settings().copyWith({.keys = KeySelection(0, 4)}));
        QCOMPARE(f.state->playbackRoot().midi(), 69);
        f.state->change(f.state->settings().copyWith({.bends = false}));
        QCOMPARE(f.state->playbackRoot().midi(), 81);
        f.state->toggleScalePlayback(up);
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        QCOMPARE(f.played(), QList<int>{81});
        f.state->switchSection();
        QCOMPARE(f.state->playbackRoot().midi(), 69);
        f.state->switchSection();
        QTRY_COMPARE_WITH_TIMEOUT(harness.store->activeWrites, 0, wait);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->microphoneSyncPending(), wait);
    }

    // The panel on the controller: its button turns into the stop button while it runs.
    void panelFollowsThePlayback() {
        ScreenHarness harness;
        Fixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), wait);
        ScalePanel panel(*f.state);
        panel.resize(600, 40);
        ScalePlayButton* ascending = panel.button(up);
        const auto name = [ascending] {
            return QAccessible::queryAccessibleInterface(ascending)->text(QAccessible::Name);
        };
        QCOMPARE(name(), QStringLiteral("Проиграть лад снизу вверх"));
        ascending->click();
        QCOMPARE(name(), QStringLiteral("Остановить лад"));
        QTRY_COMPARE_WITH_TIMEOUT(harness.player->plays(), 1, wait);
        QCOMPARE(panel.input().highlightMidi, std::optional<int>(60));
        ascending->click();
        QCOMPARE(name(), QStringLiteral("Проиграть лад снизу вверх"));
        QCOMPARE(f.state->scaleDirection(), std::nullopt);
    }
};

QTEST_MAIN(TestScalePlayback)
#include "test_scale_playback.moc"
