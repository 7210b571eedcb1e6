/*
 * Checks the trainer from single readings up to a whole session: the distance of a heard pitch
 * from its target, the score of a finished track, the ladder of notes in a hole, drill data and
 * drill progress, and the session that joins them. Expected values are worked out by hand from
 * cents and milliseconds. The session tests use a fake timer source and advance it between
 * readings, so times come out exact and nothing waits. A session gets its diagram first, then a
 * target or a drill, then readings. Holes count from 0 in the code, while row names and comments
 * use the player's numbers from 1.
 */
#include "support/fake_timer_source.h"
#include "trainer/attempt_score.h"
#include "trainer/bend_ladder.h"
#include "trainer/bend_session.h"
#include "trainer/bend_target.h"
#include "trainer/drill.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

using namespace reedwise;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A track sampled every 10 ms from 0 to end (exclusive) by a function of the time in ms.
QList<PitchSample> track(int endMs, const std::function<std::optional<double>(int)>& cents) {
    QList<PitchSample> samples;
    for (int t = 0; t < endMs; t += 10) {
        samples.append({milliseconds(t), cents(t)});
    }
    return samples;
}

// Key 0 is C. The false is the slider, which ladderOfAHole() sets to true for comparison.
HarpDiagram cHarp() {
    return HarpDiagram(0, HarpRegister::standard, false, {}, harpTunings().first());
}

// Looks a cell up by hole, counted from 0, and row. A missing cell ends the whole run, since the
// tests could not say anything about a cell that does not exist.
HarpCell cellAt(const HarpDiagram& diagram, int hole, HarpRow row) {
    for (const HarpCell& cell : diagram.cells()) {
        if (cell.hole == hole && cell.row == row) {
            return cell;
        }
    }
    qFatal("no such cell");
}

QStringList names(const QList<HarpCell>& cells) {
    QStringList result;
    for (const HarpCell& cell : cells) {
        // The true asks for sharps, so the expected lists say A#4 and not Bb4.
        result.append(cell.pitch.nameWithOctave(cell.pitch.name(true)));
    }
    return result;
}

} // namespace

class TestTrainerCore : public QObject {
    Q_OBJECT
private slots:
    void deviationFromTarget_data();
    void deviationFromTarget();
    void scores_data();
    void scores();
    void scoreWithoutPitchIsNone();
    void ladderOfAHole_data();
    void ladderOfAHole();
    void ladderPosition();
    void shippedDrillsResolveOnARichterHarp();
    void badDrillDataIsLeftOut();
    void drillAdvancesAfterAHold();
    void sessionScoresAnAttemptAtTheNoteEnd();
    void sessionKeepsEightSecondsOfTrace();
    void sessionDrillMovesTheTarget();
};

void TestTrainerCore::deviationFromTarget_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("cents");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("heardMidi");
    // Target A4 = 440 Hz; a Bb4 heard is 100 c above, still named Bb4.
    QTest::newRow("on target") << 440.0 << 0.0 << int(TargetStatus::onTarget) << 69;
    QTest::newRow("heard Bb4") << 466.1638 << 100.0 << int(TargetStatus::above) << 70;
    // About 432.4 Hz. The note heard is the nearest semitone, so up to 50 c off it is still A4
    // although the status is already below.
    QTest::newRow("30 c flat") << 440.0 * std::exp2(-30 / 1200.0) << -30.0
                               << int(TargetStatus::below) << 69;
    // Just inside the edge of the on-target band, so that rounding in the frequency cannot tip the
    // result over.
    QTest::newRow("5 c sharp is held")
        << 440.0 * std::exp2(4.999 / 1200.0) << 4.999 << int(TargetStatus::onTarget) << 69;
    QTest::newRow("heard Ab4") << 415.3047 << -100.0 << int(TargetStatus::below) << 68;
}

void TestTrainerCore::deviationFromTarget() {
    QFETCH(double, frequency);
    QFETCH(double, cents);
    QFETCH(int, status);
    QFETCH(int, heardMidi);
    // The heard pitch carries its own reference of 440 Hz; target number 69 is A4.
    const TargetDeviation deviation = targetDeviation(DetectedPitch(frequency, 440), Pitch(69));
    // The frequencies in the table are rounded to four decimals, so the cents are compared with a
    // tolerance.
    QVERIFY2(std::abs(deviation.cents - cents) < 0.01,
             qPrintable(QString::number(deviation.cents)));
    QCOMPARE(int(deviation.status), status);
    QCOMPARE(deviation.heard.midi(), heardMidi);
}

// The samples are 10 ms apart and each one stands until the next, the last until `end`. The times
// expected below are therefore the number of fitting samples times 10 ms.
void TestTrainerCore::scores_data() {
    QTest::addColumn<QList<PitchSample>>("samples");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("reach"); // -1: never
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("longest");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("spread");

    // A glide from 100 c above that lands at 400 ms and holds ±3 c for 1.2 s.
    QTest::newRow("reach after 400 ms, hold 1.2 s")
        << track(1600,
                 [](int t) -> std::optional<double> {
                     if (t < 400) {
                         return 100.0 - t * 0.2; // 100 … 22 c
                     }
                     // Alternates between the two values from 400 ms to 1590 ms: 120 samples make
                     // 1200 ms, with 60 on each side, so the mean is 0 and the spread 3.
                     return (t / 10) % 2 ? 3.0 : -3.0;
                 })
        << 1600 << 400 << 1200 << 1200 << 0.0 << 3.0;
    // Down from 100 c: within 10 c at 300 ms, on past the target to −30 c, back in band from
    // 600 ms.
    QTest::newRow("overshoot by 30 c and back") << track(1200, [](int t) -> std::optional<double> {
        if (t < 300) {
            return 100.0 - t * 0.3; // 100 … 13 c
        }
        // This one sample is near enough to count as reached but not as held. The reach is 300 ms,
        // yet the held time is 600 ms, from 600 to 1200 ms, and not 610; the mean also stays at
        // 2.0.
        if (t == 300) {
            return 8.0;
        }
        if (t < 600) {
            return -30.0;
        }
        return 2.0;
    }) << 1200 << 300 << 600 << 600 << 2.0 << 0.0;
    // Stuck 40 c sharp: the bend never gets deep enough.
    QTest::newRow("never reaches") << track(1000, [](int) -> std::optional<double> { return 40.0; })
                                   << 1000 << -1 << 0 << 0 << 0.0 << 0.0;
    // Held from the start, with silences of 200 ms and 100 ms in between.
    QTest::newRow("dropouts in the middle")
        << track(1500,
                 [](int t) -> std::optional<double> {
                     // Leaves runs of 500, 300 and 400 ms, together 1200 ms. Even the silence of
                     // 100 ms breaks a run, otherwise the longest would be 700 ms. The mean is
                     // weighted by time: (700 - 500) * 4 / 1200, about 0.67 c. The spread is the
                     // root of the mean square, 16, less the square of that mean, about 3.94 c.
                     if ((t >= 500 && t < 700) || (t >= 1000 && t < 1100)) {
                         return std::nullopt;
                     }
                     return t < 500 ? -4.0 : 4.0;
                 })
        << 1500 << 0 << 1200 << 500 << 4.0 * (700 - 500) / 1200.0
        << std::sqrt(16 - std::pow(4.0 * 200 / 1200, 2));
}

void TestTrainerCore::scores() {
    QFETCH(QList<PitchSample>, samples);
    QFETCH(int, end);
    QFETCH(int, reach);
    QFETCH(int, held);
    QFETCH(int, longest);
    QFETCH(double, mean);
    QFETCH(double, spread);
    const std::optional<AttemptScore> score = scoreAttempt(samples, milliseconds(end));
    QVERIFY(score);
    QCOMPARE(score->duration, milliseconds(end));
    QCOMPARE(score->timeToReach ? int(score->timeToReach->count()) : -1, reach);
    QCOMPARE(int(score->held.count()), held);
    QCOMPARE(int(score->longestRun.count()), longest);
    // Without held time there is nothing to average: both values must be absent, and the zeros in
    // the table only fill the columns.
    if (held == 0) {
        QVERIFY(!score->meanCents && !score->spreadCents);
        return;
    }
    QVERIFY2(std::abs(*score->meanCents - mean) < 1e-6,
             qPrintable(QString::number(*score->meanCents)));
    QVERIFY2(std::abs(*score->spreadCents - spread) < 1e-6,
             qPrintable(QString::number(*score->spreadCents)));
}

void TestTrainerCore::scoreWithoutPitchIsNone() {
    QVERIFY(!scoreAttempt({}, 100ms));
    // Silence alone gives no score at all, which differs from the score of a note that was played
    // but missed its target.
    QVERIFY(!scoreAttempt({{0ms, std::nullopt}, {85ms, std::nullopt}}, 170ms));
    // Silence before the onset does not count towards the duration or the reach.
    const auto score = scoreAttempt({{0ms, std::nullopt}, {100ms, 1.0}}, 300ms);
    QVERIFY(score);
    // The sound starts at 100 ms and the attempt ends at 300 ms. Its one sample stands until the
    // end, so the held time is also 200 ms.
    QCOMPARE(score->duration, 200ms);
    QCOMPARE(score->timeToReach, std::optional(0ms));
    QCOMPARE(score->held, 200ms);
}

void TestTrainerCore::ladderOfAHole_data() {
    QTest::addColumn<int>("hole");
    QTest::addColumn<QStringList>("steps");
    // Draw bends below the draw reed, then the overblow above it.
    QTest::newRow("hole 3") << 2 << QStringList{"G4", "G#4", "A4", "A#4", "B4", "C5"};
    // Blow C4 and draw D4 leave room for one bend between them, C#4; D#4 is the overblow.
    QTest::newRow("hole 1") << 0 << QStringList{"C4", "C#4", "D4", "D#4"};
    // The blow reed is higher: blow bends between the reeds, an overdraw on top.
    QTest::newRow("hole 10") << 9 << QStringList{"A6", "A#6", "B6", "C7", "C#7"};
    // The two reeds, B5 and C6, are a semitone apart. No note lies between them, so only the
    // overdraw is added.
    QTest::newRow("hole 7") << 6 << QStringList{"B5", "C6", "C#6"};
}

void TestTrainerCore::ladderOfAHole() {
    QFETCH(int, hole);
    QFETCH(QStringList, steps);
    QCOMPARE(names(BendLadder(cHarp(), hole).steps()), steps);
    // The slider's notes are no part of it.
    const HarpDiagram slider(0, HarpRegister::standard, true, {}, harpTunings().first());
    QCOMPARE(names(BendLadder(slider, hole).steps()), steps);
}

void TestTrainerCore::ladderPosition() {
    const BendLadder ladder(cHarp(), 2); // G4 G#4 A4 A#4 B4 C5
    // The argument is in cents above the lowest step and the result in steps of 100 c, so 250 c is
    // halfway between A4 and A#4. Values outside the ladder stop at its ends, 0 and 5.
    QCOMPARE(ladder.position(-50), 0.0);
    QCOMPARE(ladder.position(250), 2.5);
    QCOMPARE(ladder.position(500), 5.0);
    QCOMPARE(ladder.position(900), 5.0);
    // The second draw bend lies two semitones below the draw note B4, at A4. A cell of another
    // hole, as in the next check, has no index.
    QCOMPARE(ladder.indexOf(cellAt(cHarp(), 2, {Technique::drawBend, 2})), std::optional(2));
    QVERIFY(!ladder.indexOf(cellAt(cHarp(), 3, {Technique::draw, 0})));
}

void TestTrainerCore::shippedDrillsResolveOnARichterHarp() {
    const QList<Drill>& drills = shippedDrills();
    QVERIFY(drills.size() >= 4);
    const HarpDiagram diagram = cHarp();
    for (const Drill& drill : drills) {
        QVERIFY2(!drill.steps.isEmpty(), qPrintable(drill.id));
        QCOMPARE(drill.hold, 500ms);
        for (const DrillStep& step : drill.steps) {
            // Kept in a variable so that begin() and end() below belong to the same list.
            const QList<HarpCell> cells = diagram.cells();
            QVERIFY2(std::any_of(cells.begin(), cells.end(),
                                 [&](const HarpCell& cell) {
                                     return cell.hole == step.hole && cell.row == step.row;
                                 }),
                     qPrintable(drill.id));
        }
    }
    const auto hole3 = std::find_if(drills.begin(), drills.end(),
                                    [](const Drill& drill) { return drill.id == "hole-3-draw"; });
    QVERIFY(hole3 != drills.end());
    QCOMPARE(hole3->steps.size(), 7);
    // The middle one of the seven steps is the deepest draw bend of the hole, G#4.
    QCOMPARE(hole3->steps[3], (DrillStep{2, {Technique::drawBend, 3}}));
}

void TestTrainerCore::badDrillDataIsLeftOut() {
    // One sound drill and five with a single defect each. A defect must cost only the drill that
    // has it, not the list.
    const QByteArray json = R"({"drills": [
        {"id": "good", "name": "Good", "hold-ms": 800,
         "steps": [{"hole": 4, "row": "drawBend-1"}]},
        {"id": "no-steps", "name": "Empty", "steps": []},
        {"id": "bad-row", "name": "Bad row", "steps": [{"hole": 4, "row": "sideways-1"}]},
        {"id": "bad-hole", "name": "Bad hole", "steps": [{"hole": 0, "row": "draw-0"}]},
        {"id": "bad-hold", "name": "Bad hold", "hold-ms": -3,
         "steps": [{"hole": 4, "row": "draw-0"}]},
        {"name": "No id", "steps": [{"hole": 4, "row": "draw-0"}]}
    ]})";
    const QList<Drill> drills = parseDrills(json);
    QCOMPARE(drills.size(), 1);
    QCOMPARE(drills[0].id, QStringLiteral("good"));
    QCOMPARE(drills[0].hold, 800ms);
    // The data counts holes from 1 as players do, so hole 4 becomes index 3. That is also why hole
    // 0 in the data is an error.
    QCOMPARE(drills[0].steps, (QList<DrillStep>{{3, {Technique::drawBend, 1}}}));
    // Text that is no JSON and JSON of the wrong shape both give an empty list.
    QVERIFY(parseDrills("not json").isEmpty());
    QVERIFY(parseDrills("[1, 2]").isEmpty());
}

void TestTrainerCore::drillAdvancesAfterAHold() {
    // No hold time is given, so the default applies; the times below show it to be 500 ms.
    Drill drill{"d", "D", {{2, {Technique::draw, 0}}, {2, {Technique::drawBend, 1}}}};
    DrillRun run(drill);
    // 400 ms in band, broken by a 20 c reading: the hold starts again.
    for (int t = 0; t <= 400; t += 100) {
        QVERIFY(!run.feed(milliseconds(t), 2.0));
    }
    QVERIFY(!run.feed(500ms, 20.0));
    // The hold counts from here: at 1000 ms it has lasted 400 ms, at 1100 ms the full 500 ms, and
    // only then feed() returns true. If the earlier 400 ms counted, the step would be passed too
    // soon.
    QVERIFY(!run.feed(600ms, -4.0));
    QVERIFY(!run.feed(1000ms, 1.0));
    QVERIFY(run.feed(1100ms, 1.0));
    QCOMPARE(run.index(), 1);
    QCOMPARE(run.current(), std::optional(drill.steps[1]));
    // Silence breaks a hold just as a wrong pitch does. The second step counts from 1300 ms and is
    // done at exactly 1800 ms.
    QVERIFY(!run.feed(1200ms, std::nullopt));
    QVERIFY(!run.feed(1300ms, 0.0));
    QVERIFY(run.feed(1800ms, 0.0));
    QVERIFY(run.finished());
    // A finished run ignores further readings, even those in band.
    QVERIFY(!run.feed(1900ms, 0.0));
}

void TestTrainerCore::sessionScoresAnAttemptAtTheNoteEnd() {
    // Readings carry no time of their own, so the steps of this source decide when each one was
    // heard.
    auto timers = std::make_shared<test::FakeTimerSource>();
    BendSession session(timers);
    const HarpDiagram diagram = cHarp();
    session.setDiagram(diagram);
    // Without a target, readings change nothing.
    session.addReading(DetectedPitch(440, 440));
    QVERIFY(session.trace().isEmpty());

    session.setTarget(cellAt(diagram, 2, {Technique::drawBend, 2})); // 3 draw −1: A4
    QCOMPARE(session.targetStep(), std::optional(2));
    QSignalSpy ended(&session, &BendSession::attemptEnded);
    // B4 down to 50 c above A4 in 85 ms readings, then A4 for 1020 ms, then silence.
    for (int i = 0; i < 4; ++i) {
        // Readings at 200, 150, 100 and 50 c above A4, which take 4 * 85 = 340 ms.
        session.addReading(DetectedPitch(440 * std::exp2((200 - 50 * i) / 1200.0), 440));
        timers->advance(85ms);
    }
    // The steps are G4, G#4, A4, A#4, B4 and C5. The glide has met B4 and A#4 so far; 50 c above
    // A4 is not near enough to mark A4.
    QCOMPARE(session.reachedSteps(), (QList<bool>{false, false, false, true, true, false}));
    // A4 is step 2, and 50 c more make 2.5.
    QVERIFY(std::abs(*session.ladderPosition() - 2.5) < 1e-9);
    for (int i = 0; i < 12; ++i) {
        session.addReading(DetectedPitch(440, 440));
        timers->advance(85ms);
    }
    QCOMPARE(session.reachedSteps(), (QList<bool>{false, false, true, true, true, false}));
    QVERIFY(session.attemptRunning());
    session.addReading(std::nullopt);
    // The position goes with the first silent reading, while the attempt itself waits for the gap
    // to pass.
    QVERIFY(!session.ladderPosition());
    // Stops one millisecond short to show that the attempt ends exactly at the gap and not before.
    timers->advance(BendSession::noteEndGap - 1ms);
    QCOMPARE(ended.size(), 0);
    timers->advance(1ms);
    QCOMPARE(ended.size(), 1);
    // The signal carries the cell first and the score second.
    const auto score = ended[0][1].value<AttemptScore>();
    QCOMPARE(ended[0][0].value<HarpCell>(), cellAt(diagram, 2, {Technique::drawBend, 2}));
    QCOMPARE(score.timeToReach, std::optional(340ms));
    QCOMPARE(score.held, 1020ms);
    QCOMPARE(score.longestRun, 1020ms);
    // The glide of 340 ms and 1020 ms on the note. The silence that ended the attempt is not part
    // of it.
    QCOMPARE(score.duration, 1360ms);
    QVERIFY(!session.attemptRunning());

    // A short dropout inside a note keeps one attempt.
    session.addReading(DetectedPitch(440, 440));
    timers->advance(85ms);
    session.addReading(std::nullopt);
    timers->advance(170ms);
    session.addReading(DetectedPitch(440, 440));
    timers->advance(85ms);
    QCOMPARE(ended.size(), 1);
    // A new target ends the attempt without a score.
    session.setTarget(std::nullopt);
    // Time passes so that an end timer left over from the dropped attempt would show itself as a
    // second signal.
    timers->advance(1000ms);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!session.target());
}

void TestTrainerCore::sessionKeepsEightSecondsOfTrace() {
    auto timers = std::make_shared<test::FakeTimerSource>();
    BendSession session(timers);
    session.setDiagram(cHarp());
    session.setTarget(cellAt(cHarp(), 3, {Technique::draw, 0}));
    // 200 readings cover 17 s, about twice the span that is kept, so the older ones must have been
    // dropped.
    for (int i = 0; i < 200; ++i) {
        // Every tenth reading is silent. Such gaps stay in the trace as samples without cents,
        // which the last check looks for.
        session.addReading(i % 10 ? std::optional(DetectedPitch(587.33, 440)) : std::nullopt);
        timers->advance(85ms);
    }
    const QList<PitchSample>& trace = session.trace();
    // Every reading kept: one per 85 ms across the span, plus the one standing at its start.
    QCOMPARE(trace.size(), 8000 / 85 + 2);
    QVERIFY(trace.first().time <= trace.last().time - BendSession::traceSpan);
    QVERIFY(trace[1].time > trace.last().time - BendSession::traceSpan);
    QVERIFY(std::any_of(trace.begin(), trace.end(), [](const PitchSample& s) { return !s.cents; }));
}

void TestTrainerCore::sessionDrillMovesTheTarget() {
    auto timers = std::make_shared<test::FakeTimerSource>();
    BendSession session(timers);
    session.setDiagram(cHarp());
    // The first step is no cell of the diagram (hole 3 has no blow bend): passed over.
    Drill drill{
        "d",
        "D",
        {{2, {Technique::blowBend, 1}}, {2, {Technique::draw, 0}}, {2, {Technique::drawBend, 1}}}};
    session.setDrill(drill);
    // setDrill() sets the target itself, and it has already moved past the step that the diagram
    // lacks.
    QCOMPARE(session.target()->cell.row, (HarpRow{Technique::draw, 0}));
    QSignalSpy advanced(&session, &BendSession::drillAdvanced);
    // The seventh reading comes 510 ms after the first and completes the hold of 500 ms. The
    // eighth already meets the new target, where B4 is 100 c too high and changes nothing.
    for (int i = 0; i < 8; ++i) { // B4 held 595 ms
        session.addReading(DetectedPitch(493.88, 440));
        timers->advance(85ms);
    }
    QCOMPARE(advanced.size(), 1);
    QCOMPARE(session.target()->cell.row, (HarpRow{Technique::drawBend, 1}));
    for (int i = 0; i < 8; ++i) { // Bb4
        session.addReading(DetectedPitch(466.16, 440));
        timers->advance(85ms);
    }
    // The last step is announced like the others. After it the drill is finished and the session
    // has no target, so the remaining reading has no effect.
    QCOMPARE(advanced.size(), 2);
    QVERIFY(session.drill()->finished());
    QVERIFY(!session.target());
}

QTEST_GUILESS_MAIN(TestTrainerCore)
#include "test_trainer_core.moc"
