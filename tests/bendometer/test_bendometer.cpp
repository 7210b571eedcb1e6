/*
 * Drives a Bendometer through a fake pitch input and a fake timer source, so a test decides which
 * frequency arrives and how much time passes. init builds a fresh meter for each test, listen
 * brings it to the listening state and zeroes the notification count, and send delivers one
 * detection result. The tests then compare the reading, the state, the error text and the number
 * of changed signals. The timer test at the end leaves the fakes aside and runs real Qt timers.
 */
#include "bendometer/bendometer.h"
#include "fake_pitch_input.h"
#include "l10n/app_strings.h"
#include "support/fake_timer_source.h"
#include "support/wait_task.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace reedwise;

namespace {

// The meter's messages are source texts; the panel shows them translated.
const QLocale russian(QLocale::Russian, QLocale::Russia);

} // namespace
using namespace reedwise::test;
using namespace std::chrono_literals;

using Frequencies = QList<double>;

namespace {

// The tables hold plain doubles, so a missing pitch needs a value that no frequency can have.
// Comparing it with == is exact, because it is only copied and never computed.
constexpr double none = -1; // a result without a pitch in the tables below

// The tolerance is absolute, in the unit of the arguments. A NaN on either side makes the
// comparison false, so it can't pass as near.
bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Qt Test runs the private slots in their order of declaration, with init before and cleanup after
// each test. A slot ending in _data fills the table for the test of the same name, which then runs
// once for each row.
class TestBendometer : public QObject {
    Q_OBJECT
private slots:
    void qtTimersNeverFireEarly();
    void init();
    void cleanup();

    void smoothing_data();
    void smoothing();
    void holdRemovesReadingAfterSilence();
    void referencePlayingPausesReadings();
    void a4Reference();
    void calibration_data();
    void calibration();
    void calibrationIsShared();
    void calibrationIgnoresTheA4Setting();

    void startAndStopStates();
    void startWhileBusyOrListeningDoesNothing();
    void startFailures_data();
    void startFailures();
    void stopDuringStartDropsTheLateStream();
    void lateStartFailureLeavesTheNextCaptureAlone();
    void streamErrorStops();
    void streamEndStops();
    void releaseFailure();
    void disposeEndsEverything();

private:
    void listen();
    // Turns the table's sentinel into an empty optional, the form in which the input reports a
    // frame without a pitch.
    void send(double value) { m_input->send(value == none ? std::nullopt : std::optional(value)); }

    // Not owned: the meter owns the input, so this pointer is valid only from init until cleanup
    // resets the meter.
    FakePitchInput* m_input = nullptr;
    // Shared with the meter, so that advancing it here fires the meter's own hold timer.
    std::shared_ptr<FakeTimerSource> m_timers;
    std::unique_ptr<Bendometer> m_meter;
    std::unique_ptr<QSignalSpy> m_changed;
};

void TestBendometer::init() {
    auto input = std::make_unique<FakePitchInput>();
    // The raw pointer has to be taken before the move below leaves the unique_ptr empty.
    m_input = input.get();
    m_timers = std::make_shared<FakeTimerSource>();
    m_meter = std::make_unique<Bendometer>(std::move(input), m_timers);
    m_changed = std::make_unique<QSignalSpy>(m_meter.get(), &Bendometer::changed);
}

void TestBendometer::cleanup() {
    // The spy goes first, so it records nothing the meter might emit while it is being destroyed.
    m_changed.reset();
    m_meter.reset();
}

void TestBendometer::listen() {
    waitTask(m_meter->start());
    // A failing check in this helper returns only from the helper. The test is marked as failed,
    // but the caller runs on.
    QVERIFY(m_meter->listening());
    QCOMPARE(m_meter->state(), BendometerState::listening);
    // Starting emits two notifications of its own. Clearing them lets each test count from zero.
    m_changed->clear();
}

void TestBendometer::smoothing_data() {
    QTest::addColumn<Frequencies>("results");
    QTest::addColumn<Frequencies>("readings");
    // With one value the reading is that value, and with two it is the higher one: 440 and 441
    // give 441. The third result makes the sorted history 439, 440, 441, whose middle is 440.
    QTest::newRow("median of three") << Frequencies{440, 441, 439} << Frequencies{440, 441, 440};
    QTest::newRow("a new note restarts the history")
        << Frequencies{440, 470} << Frequencies{440, 470};
    // The fourth result pushes out the first: 442, 444, 446 gives 444. With 440 still in the
    // history, the upper middle of four values would be 444 too, but 440, 442, 444 before it gives
    // 442.
    QTest::newRow("only the last three count")
        << Frequencies{440, 442, 444, 446} << Frequencies{440, 442, 442, 444};
    // Had 440 and 450 survived the gap, 430 would give a median of 440. A reading of 430 shows
    // that it stands alone.
    QTest::newRow("no pitch removes the reading and the history")
        << Frequencies{440, 450, none, 430} << Frequencies{440, 450, none, 430};
    QTest::newRow("an undetectable value counts as none")
        << Frequencies{440, 4500, 441} << Frequencies{440, none, 441};
}

void TestBendometer::smoothing() {
    QFETCH(Frequencies, results);
    QFETCH(Frequencies, readings);
    listen();
    for (int i = 0; i < results.size(); ++i) {
        send(results[i]);
        // Exactly one notification for each result, including one that removes the reading.
        QCOMPARE(m_changed->size(), i + 1);
        if (readings[i] == none) {
            QVERIFY(!m_meter->reading());
            // Cents and pitch are derived from the reading, so they must disappear with it.
            QVERIFY(!m_meter->cents() && !m_meter->pitch());
        } else {
            QVERIFY(m_meter->reading());
            QCOMPARE(m_meter->reading()->frequency(), readings[i]);
            QCOMPARE(m_meter->reading()->a4Frequency(), 440.0);
        }
    }
}

void TestBendometer::holdRemovesReadingAfterSilence() {
    listen();
    send(440);
    // The hold lasts 350 ms from the latest result. The first one would run out at 350 ms, but the
    // second result at 300 ms moves the end to 650 ms, so the reading is still there at 649 ms and
    // gone 1 ms later.
    m_timers->advance(300ms);
    send(441); // restarts the hold
    m_timers->advance(349ms);
    QVERIFY(m_meter->reading());
    m_changed->clear();
    m_timers->advance(1ms);
    QVERIFY(!m_meter->reading());
    QCOMPARE(m_changed->size(), 1);
    // The history went too: the next result stands alone.
    send(439);
    // With 440 and 441 still in the history the median would be 440, not 439.
    QCOMPARE(m_meter->reading()->frequency(), 439.0);

    // A result without a pitch cancels the hold.
    send(none);
    // The 439 had started a new hold. Left running, it would fire later for a reading that is
    // already gone.
    QCOMPARE(m_timers->running(), 0);
}

void TestBendometer::referencePlayingPausesReadings() {
    listen();
    send(440);
    m_meter->setReferencePlaying(true);
    QVERIFY(!m_meter->reading());
    // One notification for the 440 and one for its removal.
    QCOMPARE(m_changed->size(), 2);
    // The hold is cancelled along with the reading it was guarding.
    QCOMPARE(m_timers->running(), 0);
    send(445);
    QVERIFY(!m_meter->reading());
    // A result that arrives while the reference plays is dropped without a notification.
    QCOMPARE(m_changed->size(), 2);
    m_meter->setReferencePlaying(true); // unchanged: nothing happens
    QCOMPARE(m_changed->size(), 2);
    m_meter->setReferencePlaying(false);
    // The end of the pause is announced although there is no reading yet; the next result brings
    // one.
    QCOMPARE(m_changed->size(), 3);
    send(445);
    QCOMPARE(m_meter->reading()->frequency(), 445.0);
}

void TestBendometer::a4Reference() {
    listen();
    m_meter->setA4Frequency(44.9);
    m_meter->setA4Frequency(4000.5);
    // NaN compares false with both bounds, so a test for "too low" or "too high" alone would let
    // it through. It has to be rejected like the two values out of range.
    m_meter->setA4Frequency(std::nan(""));
    QCOMPARE(m_changed->size(), 0);
    QCOMPARE(m_meter->a4Frequency(), 440.0);

    send(440);
    QVERIFY(near(*m_meter->cents(), 0, 1e-9));
    m_meter->setA4Frequency(442);
    m_meter->setA4Frequency(442);
    // One for the result and one for the first change to 442. Setting the same value again is
    // silent.
    QCOMPARE(m_changed->size(), 2);
    QCOMPARE(m_meter->reading()->frequency(), 440.0);
    // The frequency stays at 440 and only its distance is worked out anew: 1200 * log2(440 / 442)
    // is about -7.85 cents.
    QVERIFY(near(*m_meter->cents(), -7.85, 0.01));
    QCOMPARE(*m_meter->pitch(), Pitch(69));
    // The history restarted: 442 is not averaged with the earlier 440.
    send(443);
    QCOMPARE(m_meter->reading()->frequency(), 443.0);
    QCOMPARE(m_meter->reading()->a4Frequency(), 442.0);
    // The lower bound itself is accepted, while 44.9 above was not.
    m_meter->setA4Frequency(45);
    QCOMPARE(m_meter->a4Frequency(), 45.0);
}

void TestBendometer::calibration_data() {
    QTest::addColumn<Frequencies>("results");
    QTest::addColumn<int>("completesAfter"); // results needed; 0: not completed
    QTest::addColumn<double>("a4");
    // C4 in equal temperament at A4 = 440, nine semitones below A4: 440 * 2^(-9/12).
    const double c4 = 261.6255653;
    const double d4 = 293.6647679;
    // The middle value 261.1 against 261.6256 gives 440 * 261.1 / 261.6256, about 439.1.
    QTest::newRow("three agreeing Cs") << Frequencies{261.0, 261.2, 261.1} << 3 << 439.1;
    // The D throws away the first C, so the count runs over results three to five.
    QTest::newRow("C, D, then three Cs") << Frequencies{c4, d4, c4, c4, c4} << 5 << 440.0;
    // There are four Cs in all but no three in a row, so the calibration stays open.
    QTest::newRow("no pitch restarts the count") << Frequencies{c4, c4, none, c4, c4} << 0 << 0.0;
    // 261 to 262 Hz is about 6.6 cents, so counting begins again at 262.0. The next two lie within
    // 1.4 cents of it, and the middle value 262.1 gives about 440.8.
    QTest::newRow("more than 5 cents apart restarts the count")
        << Frequencies{261.0, 262.0, 262.1, 262.2} << 4 << 440.0 * 262.1 / c4;
    QTest::newRow("any octave of C") << Frequencies{c4 / 2, c4 * 2, c4 * 4} << 3 << 440.0;
}

void TestBendometer::calibration() {
    QFETCH(Frequencies, results);
    QFETCH(int, completesAfter);
    QFETCH(double, a4);
    listen();
    const QFuture<std::optional<double>> measured = m_meter->measureA4FromC();
    for (int i = 0; i < results.size(); ++i) {
        // Checked before each send, to catch a calibration that completes too early. With
        // completesAfter = 3 it must still be open at i = 0, 1 and 2.
        QCOMPARE(measured.isFinished(), completesAfter != 0 && i >= completesAfter);
        send(results[i]);
    }
    QCOMPARE(measured.isFinished(), completesAfter != 0);
    QCOMPARE(m_meter->calibrating(), completesAfter == 0);
    if (completesAfter) {
        // A cancelled calibration finishes too, but with an empty result, so being finished is not
        // enough.
        QVERIFY(measured.result());
        QVERIFY2(near(*measured.result(), a4, 0.05),
                 qPrintable(QString::number(*measured.result())));
    }
}

void TestBendometer::calibrationIsShared() {
    listen();
    const auto first = m_meter->measureA4FromC();
    // A second request joins the measurement in progress: the same three results finish both.
    const auto second = m_meter->measureA4FromC();
    for (int i = 0; i < 3; ++i)
        send(261.1);
    QVERIFY(first.isFinished() && second.isFinished());
    QCOMPARE(first.result(), second.result());

    const auto cancelled = m_meter->measureA4FromC();
    QVERIFY(!cancelled.isFinished());
    // Cancelling finishes the future with an empty result, so that nobody waiting on it hangs.
    m_meter->cancelCalibration();
    QVERIFY(cancelled.isFinished());
    QCOMPARE(cancelled.result(), std::nullopt);
    QVERIFY(!m_meter->calibrating());

    // A silence of 350 ms and a stop restart the count but keep the calibration.
    const auto measured = m_meter->measureA4FromC();
    // Five Cs arrive before the last one, split two, one and two by the silence and the stop. Only
    // the third C after the restart makes an unbroken run.
    send(261.6);
    send(261.6);
    m_timers->advance(350ms);
    send(261.6);
    waitTask(m_meter->stop());
    listen();
    send(261.6);
    send(261.6);
    QVERIFY(!measured.isFinished());
    send(261.6);
    QVERIFY(measured.isFinished());
}

void TestBendometer::calibrationIgnoresTheA4Setting() {
    listen();
    // Under A4 = 400 the note nearest to 261.1 Hz would be D4, at about 267 Hz, and no C would be
    // counted.
    m_meter->setA4Frequency(400); // C is still found under A4 = 440
    const auto measured = m_meter->measureA4FromC();
    for (int i = 0; i < 3; ++i)
        send(261.1);
    QVERIFY(measured.isFinished());
    QVERIFY(near(*measured.result(), 439.1, 0.05));
    // The engine does not apply the value itself.
    QCOMPARE(m_meter->a4Frequency(), 400.0);
}

void TestBendometer::startAndStopStates() {
    QCOMPARE(m_meter->state(), BendometerState::idle);
    waitTask(m_meter->start());
    QCOMPARE(m_changed->size(), 2); // begins, ends
    QCOMPARE(m_meter->state(), BendometerState::listening);
    QVERIFY(!m_meter->busy());
    waitTask(m_meter->stop());
    QCOMPARE(m_meter->state(), BendometerState::idle);
    QCOMPARE(m_input->stops, 1);

    // stop while idle passes through stopping with two notifications
    m_changed->clear();
    QList<BendometerState> seen;
    // The states are collected inside the signal, because stopping has already passed when the
    // task is done.
    connect(m_meter.get(), &Bendometer::changed, this, [&] { seen << m_meter->state(); });
    waitTask(m_meter->stop());
    QCOMPARE(seen, QList<BendometerState>({BendometerState::stopping, BendometerState::idle}));
}

void TestBendometer::startWhileBusyOrListeningDoesNothing() {
    m_input->holdStart = true;
    auto starting = m_meter->start();
    // start runs as far as the held answer before it returns its task, so the state has changed
    // already.
    QCOMPARE(m_meter->state(), BendometerState::starting);
    // This returns at once without reaching the input. If it waited for the held start, the wait
    // could not end, since the release comes only afterwards.
    waitTask(m_meter->start());
    QCOMPARE(m_input->starts, 1);
    m_input->releaseHeld();
    waitTask(std::move(starting));
    QVERIFY(m_meter->listening());
    m_input->holdStart = false;
    waitTask(m_meter->start());
    QCOMPARE(m_input->starts, 1);
}

void TestBendometer::startFailures_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("access refused") << int(FakePitchInput::StartOutcome::denied)
                                    << QStringLiteral("Нет доступа к микрофону. Разрешите его в "
                                                      "настройках приложения и попробуйте снова.");
    QTest::newRow("no device") << int(FakePitchInput::StartOutcome::failed)
                               << QStringLiteral("Не удалось включить микрофон. Проверьте доступ "
                                                 "и устройство ввода.");
}

void TestBendometer::startFailures() {
    QFETCH(int, outcome);
    QFETCH(QString, message);
    m_input->outcome = FakePitchInput::StartOutcome(outcome);
    waitTask(m_meter->start());
    QCOMPARE(uiText(russian, m_meter->error()), message);
    QCOMPARE(m_meter->state(), BendometerState::idle);
    // A failed start still stops the input, so that nothing half opened stays behind.
    QCOMPARE(m_input->stops, 1);
    QCOMPARE(m_changed->size(), 2);

    // The stop after a failed start fails too: that failure reaches the caller, not busy.
    m_input->failStop = true;
    QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(m_meter->start()));
    QCOMPARE(m_meter->state(), BendometerState::idle);
    // The message still names the failed start, not the failed stop that followed it.
    QCOMPARE(uiText(russian, m_meter->error()), message);

    // The next successful start clears the message.
    m_input->failStop = false;
    m_input->outcome = FakePitchInput::StartOutcome::stream;
    waitTask(m_meter->start());
    QVERIFY(m_meter->error().isEmpty());
}

void TestBendometer::stopDuringStartDropsTheLateStream() {
    m_input->holdStart = true;
    auto starting = m_meter->start();
    // stop does not wait for the pending start; it completes while the input's answer is still
    // held.
    waitTask(m_meter->stop());
    QCOMPARE(m_meter->state(), BendometerState::idle);
    m_input->releaseHeld();
    waitTask(std::move(starting));
    QCOMPARE(m_meter->state(), BendometerState::idle);
    QVERIFY(!m_meter->listening());
    m_changed->clear();
    // The stream arrived after the stop and must not be connected, so this result goes nowhere.
    send(440);
    QCOMPARE(m_changed->size(), 0);
    QVERIFY(!m_meter->reading());
}

void TestBendometer::lateStartFailureLeavesTheNextCaptureAlone() {
    m_input->holdStart = true;
    m_input->outcome = FakePitchInput::StartOutcome::failed;
    auto first = m_meter->start();
    waitTask(m_meter->stop());
    m_input->holdStart = false;
    m_input->outcome = FakePitchInput::StartOutcome::stream;
    waitTask(m_meter->start());
    QVERIFY(m_meter->listening());
    // Taken as a baseline, because the stop above has already been counted.
    const int stops = m_input->stops;

    m_input->releaseHeld(); // the first start fails now
    waitTask(std::move(first));
    // A stop from the late failure would hit the input that the second capture is now using.
    QCOMPARE(m_input->stops, stops);
    QVERIFY(m_meter->listening());
    QVERIFY(m_meter->error().isEmpty());
    send(440);
    QVERIFY(m_meter->reading());
}

void TestBendometer::streamErrorStops() {
    listen();
    send(440);
    m_input->stream->addError(QStringLiteral("сбой"));
    QCOMPARE(
        uiText(russian, m_meter->error()),
        QStringLiteral("Не удалось получить звук с микрофона. Попробуйте включить его снова."));
    // The message is set at once, but stopping is asynchronous and needs the event loop.
    QTRY_COMPARE(m_meter->state(), BendometerState::idle);
    QCOMPARE(m_input->stops, 1);
    QVERIFY(!m_meter->reading());
}

void TestBendometer::streamEndStops() {
    listen();
    m_input->stream->close();
    QTRY_COMPARE(m_meter->state(), BendometerState::idle);
    QCOMPARE(m_input->stops, 1);
    // A stream that ends without an error is an ordinary stop, so no message appears.
    QVERIFY(m_meter->error().isEmpty());
}

void TestBendometer::releaseFailure() {
    listen();
    m_input->failStop = true;
    waitTask(m_meter->stop()); // does not throw
    QCOMPARE(uiText(russian, m_meter->error()),
             QStringLiteral("Не удалось освободить микрофон. Попробуйте ещё раз."));
    // Even with the microphone not released the meter becomes idle, so the user can try again.
    QCOMPARE(m_meter->state(), BendometerState::idle);

    // An earlier message is kept.
    m_input->failStop = false;
    listen();
    m_input->failStop = true;
    m_input->stream->addError(QStringLiteral("сбой"));
    QTRY_COMPARE(m_meter->state(), BendometerState::idle);
    // Capture and release both fail here. The first message stays, as it names the cause.
    QCOMPARE(m_meter->error(), Bendometer::captureErrorMessage);
}

void TestBendometer::disposeEndsEverything() {
    listen();
    send(440);
    const auto measured = m_meter->measureA4FromC();
    // Keeps the stream at hand to push a result into it after dispose.
    const auto stream = m_input->stream;
    m_meter->dispose();
    QCOMPARE(m_meter->state(), BendometerState::disposed);
    QVERIFY(measured.isFinished());
    QCOMPARE(measured.result(), std::nullopt);
    QCOMPARE(m_input->disposes, 1);
    QCOMPARE(m_timers->running(), 0);
    const qsizetype before = m_changed->size();
    stream->add(445);
    m_meter->setA4Frequency(450);
    m_meter->setReferencePlaying(true);
    waitTask(m_meter->start());
    // The one start is from listen. After dispose, start completes without reaching the input.
    QCOMPARE(m_input->starts, 1);
    QCOMPARE(m_changed->size(), before);
    m_meter->dispose(); // once only
    QCOMPARE(m_input->disposes, 1);
    // A calibration asked for afterwards ends at once, as cancelled.
    const auto late = m_meter->measureA4FromC();
    QVERIFY(late.isFinished());
    QCOMPARE(late.result(), std::nullopt);
    QVERIFY(!m_meter->calibrating());
}

// The real timers behind the hold, the highlight and the resume delays.
void TestBendometer::qtTimersNeverFireEarly() {
    const auto timers = TimerSource::qt();
    // Odd delays, so that a coarse timer has room to round towards an earlier boundary.
    constexpr int delays[] = {41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};
    constexpr int count = int(std::size(delays));
    // Holds the handles until the function ends, so none is destroyed while its timer is pending.
    std::vector<std::unique_ptr<TimerSource::Handle>> handles;
    QList<qint64> elapsed;
    QList<int> early;
    QElapsedTimer clock;
    // The clock starts before the timers, so a measured time is never shorter than the timer's
    // real wait by more than the rounding to whole milliseconds.
    clock.start();
    for (const int delay : delays) {
        // The delay is captured by value, since the loop variable is gone by the time the callback
        // runs.
        handles.push_back(timers->startOneShot(std::chrono::milliseconds(delay), [&, delay] {
            if (clock.elapsed() < delay) {
                early.append(delay);
            }
            elapsed.append(clock.elapsed());
        }));
    }
    // Waiting here runs the event loop, without which no timer would fire.
    QTRY_COMPARE_WITH_TIMEOUT(elapsed.size(), count, 5000);
    QCOMPARE(early, QList<int>());
}

QTEST_GUILESS_MAIN(TestBendometer)
#include "test_bendometer.moc"
