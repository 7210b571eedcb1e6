// The bend trainer through the real microphone path: the test environment's loopback
// microphone hears a glide from B4 down to A4, held there for a second, made from the
// program's own harmonica tone; the target is 3 draw −1 (A4) on a C harp.
#include "bendometer/loopback_audio.h"
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "platform/audio_engine.h"
#include "platform/engine_microphone_recorder.h"
#include "trainer/bend_session.h"
#include "trainer/practice_log.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/trainer/bend_ladder_view.h"
#include "ui/trainer/trainer_panel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace reedwise;
using namespace reedwise::test;
using namespace std::chrono_literals;

namespace {

// The rendered A4 read at a rate that starts `fromCents` above it and falls linearly to it
// over glideSeconds, then holds A4 for holdSeconds.
QByteArray glide(double fromCents, double glideSeconds, double holdSeconds) {
    // Reading above the recorded pitch uses up the source faster than real time, hence the extra
    // second. A 200 cent glide over 0.6 s reads on average about 1.06 samples per output sample,
    // so it needs only some 0.04 s more.
    const QByteArray wav = LoopbackAudio::harmonica(69, 0, glideSeconds + holdSeconds + 1);
    const auto* source =
        reinterpret_cast<const qint16*>(wav.constData() + HarmonicaSamples::headerSize);
    // Sizes are in bytes and a sample takes two, so the header is taken off before halving.
    const qsizetype available = (wav.size() - HarmonicaSamples::headerSize) / 2;
    const int rate = HarmonicaSamples::sampleRate;
    const qsizetype count = qsizetype((glideSeconds + holdSeconds) * rate);
    // Zero filled, so stopping early below leaves silence at the end, not stray data.
    QByteArray pcm(2 * count, '\0');
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    double phase = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        // Linear in cents, not in hertz: from 200 cents over 0.6 s, the offset at 0.3 s is 100.
        const double cents = t < glideSeconds ? fromCents * (1 - t / glideSeconds) : 0.0;
        const qsizetype at = qsizetype(phase);
        // Interpolation reads the sample after this one too, so the loop ends one short of the
        // source.
        if (at + 1 >= available) {
            break;
        }
        const double fraction = phase - double(at);
        out[i] = qint16(std::lround(source[at] * (1 - fraction) + source[at + 1] * fraction));
        // The step is the pitch ratio: 200 cents gives about 1.122 source samples per output
        // sample, 0 cents exactly 1. Adding up steps keeps the waveform continuous while the pitch
        // moves.
        phase += std::exp2(cents / 1200.0);
    }
    return LoopbackAudio::withRate(pcm, rate);
}

// The screen on a real audio engine, with the harness supplying the other services.
struct LiveScreen {
    explicit LiveScreen(const QString& logPath)
        : language([] { return QStringList{QStringLiteral("en")}; })
        , screen(services(), language, nullptr, parts(logPath)) {
        screen.resize(1280, 900);
        screen.show();
    }
    PlatformServices services() {
        PlatformServices s = harness.services();
        // The lambda holds its own shared pointer, so the engine lives as long as a copy of this
        // factory does.
        s.createMicrophoneRecorder = [engine = engine] {
            return std::make_unique<EngineMicrophoneRecorder>(engine);
        };
        return s;
    }
    static ReedwiseScreenState::Parts parts(const QString& logPath) {
        ReedwiseScreenState::Parts p;
        p.practiceLogPath = logPath;
        return p;
    }

    // Declaration order matters: the screen's initializer calls services(), which reads engine and
    // harness, and it takes language as well. All three must stand before screen; they are then
    // also destroyed after it.
    std::shared_ptr<AudioEngine> engine = std::make_shared<AudioEngine>();
    ScreenHarness harness;
    InterfaceLanguage language;
    ReedwiseScreen screen;
};

} // namespace

class TestTrainerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // A skip in initTestCase() skips the whole class, so a machine without the loopback sink
    // reports no failure.
    void initTestCase() {
        if (LoopbackAudio::sink().isEmpty()) {
            QSKIP("needs the test environment's sound server (scripts/test-env.sh)");
        }
    }

    void glideToTheTargetIsHeldAndKept() {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("practice.sqlite"));
        {
            // The inner block destroys this screen before the second one opens the same log file.
            LiveScreen live(logPath);
            ReedwiseScreenState& state = live.screen.state();
            QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), 10000);
            // Practising comes after the section is open and the meter listens, so the start of
            // the glide is not lost.
            state.switchSection();
            QTRY_VERIFY_WITH_TIMEOUT(state.meter()->listening(), 10000);
            for (const HarpCell& cell : state.diagram().cells()) {
                if (cell.id() == QStringLiteral("2-drawBend-2")) {
                    state.practise(cell);
                }
            }
            BendSession& session = *state.trainer();
            QCOMPARE(session.target()->pitch(), Pitch(69));
            auto* ladder = live.screen.findChild<TrainerPanel*>()->ladder();

            QList<double> positions;
            // Readings without a position are left out, so the indexes below count only places
            // where the dot was shown.
            QObject::connect(&session, &BendSession::changed, &session, [&] {
                if (ladder->input().position) {
                    positions.append(*ladder->input().position);
                }
            });
            QSignalSpy ended(&session, &BendSession::attemptEnded);
            QList<bool> reached;
            // The rungs are copied at the moment the attempt ends, before later updates can change
            // the ladder.
            QObject::connect(&session, &BendSession::attemptEnded, &session,
                             [&] { reached = ladder->input().reached; });
            LoopbackAudio audio;
            // 200 cents above A4 is B4, so the glide covers the whole-step bend in 0.6 s.
            audio.play(glide(200, 0.6, 1.0));
            QVERIFY(audio.waitForEnd());
            QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 5000);

            // The dot came down past Bb4 (step 3) and rested on A4 (step 2).
            QVERIFY(
                std::any_of(positions.begin(), positions.end(), [](double p) { return p > 3.5; }));
            QVERIFY(std::any_of(positions.begin(), positions.end(),
                                [](double p) { return std::abs(p - 3) < 0.15; }));
            // The third reading from the end is taken because the last ones may catch the tone
            // stopping. The size check comes first and guards the index.
            QVERIFY2(positions.size() > 8 && std::abs(positions[positions.size() - 3] - 2) < 0.05,
                     qPrintable(QString::number(positions.value(positions.size() - 3))));
            // At the attempt's end A4 and Bb4 were lit (B4 went by before the meter settled).
            QCOMPARE(reached.mid(2, 2), (QList<bool>{true, true}));
            // The trace shows the glide: readings well above the target, then on it.
            const QList<PitchSample> trace = session.trace();
            // The second search starts from this reading, so the order is checked too: high first,
            // then on the target.
            const auto high = std::find_if(trace.begin(), trace.end(), [](const PitchSample& s) {
                return s.cents && *s.cents > 120;
            });
            QVERIFY(high != trace.end());
            QVERIFY(std::any_of(high, trace.end(), [](const PitchSample& s) {
                return s.cents && std::abs(*s.cents) < 5;
            }));
            const auto score = ended[0][1].value<AttemptScore>();
            // The 100 ms either way allows for readings arriving in steps, which cannot place the
            // start and end of the hold exactly.
            QVERIFY2(std::abs(double(score.held.count()) - 1000) <= 100,
                     qPrintable(QString::number(score.held.count())));
            // A missing time to reach is printed as -1.
            std::printf("trainer e2e: reached in %lld ms, held %lld ms, longest %lld ms\n",
                        qlonglong(score.timeToReach ? score.timeToReach->count() : -1),
                        qlonglong(score.held.count()), qlonglong(score.longestRun.count()));
        }
        // A new program finds the attempt.
        LiveScreen again(logPath);
        QTRY_VERIFY_WITH_TIMEOUT(!again.screen.state().loading(), 10000);
        // These attempts can only come from the file, since nothing has been played to this
        // screen.
        const QList<AttemptRecord> attempts = again.screen.state().practiceLog().attempts();
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(attempts[0].cell, QStringLiteral("2-drawBend-2"));
        QVERIFY(std::abs(double(attempts[0].score.held.count()) - 1000) <= 100);
    }
};

QTEST_MAIN(TestTrainerEndToEnd)
#include "test_trainer_e2e.moc"
