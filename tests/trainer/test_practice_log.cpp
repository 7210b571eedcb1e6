/*
 * Checks that the practice log keeps what it reports as stored, and that it refuses to work, with
 * a fixed message and the file unchanged, where it cannot. The tests make their own temporary
 * folder and share no state, so they can run singly. Log objects are closed and opened again on
 * the same path, while a second SQLite connection from outside the log prepares old or foreign
 * files, holds locks and checks integrity. Two tests need a separate writer program, found through
 * an environment variable, because they kill it or limit its file size; its printed lines are
 * compared with the rows found afterwards.
 */
#include "trainer/practice_log.h"

#include "services/program_module.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/types.h>
#include <unistd.h>

#include <csignal>

#include <functional>

using namespace reedwise;
using namespace std::chrono_literals;

namespace {

// Derives the score from the one figure a test cares about: the longest run equals `held` and the
// duration is 500 ms more, so 1200 ms held gives a duration of 1700 ms, the figure csvExport()
// expects.
AttemptRecord attemptAt(const QDateTime& time, std::chrono::milliseconds held,
                        const QString& cell = QStringLiteral("2-drawBend-2")) {
    AttemptRecord attempt;
    attempt.time = time;
    // The export writes this key as the letter G.
    attempt.harpKey = 7; // G
    attempt.tuning = QStringLiteral("richter");
    attempt.cell = cell;
    attempt.a4Frequency = 442;
    attempt.score.duration = held + 500ms;
    attempt.score.timeToReach = 400ms;
    attempt.score.held = held;
    attempt.score.longestRun = held;
    attempt.score.meanCents = -1.25;
    attempt.score.spreadCents = 2.5;
    return attempt;
}

// Gives an empty array when the file cannot be opened. An existing empty file still has a hash of
// 32 bytes, so comparing two digests also notices a file that came into being between them.
QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// A connection of the test's own, outside the log.
class RawDatabase {
public:
    // Qt keeps connections in a table by name. The object's address in the name keeps two that
    // live at once apart, and the path may be the same for both.
    explicit RawDatabase(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(quintptr(this), 0, 16)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDatabase() {
        // Closes before the name is removed. The handle is a temporary that dies with this
        // statement; one still alive at removeDatabase() would make Qt warn that the connection is
        // in use. The false keeps the lookup from opening the database again.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // False when the statement fails, which includes a database that did not open: the constructor
    // reports nothing itself.
    bool exec(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }
    // The first column of the first row. A failed statement or an empty result gives an invalid
    // QVariant, which reads as 0 or as an empty string and so fails the comparisons with a version
    // or with "ok".
    QVariant value(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

// The exit code tells where the writer stopped: 0 after the full count, 2 for missing arguments, 3
// when the log was unavailable, 4 when an attempt was refused.
struct WriterRun {
    QString output;
    int exitCode = 0;
};

// Runs the writer to its end.
WriterRun runWriter(const QStringList& args) {
    QProcess writer;
    writer.start(qEnvironmentVariable("REEDWISE_PRACTICE_LOG_WRITER"), args);
    writer.waitForFinished(60000);
    return {QString::fromUtf8(writer.readAllStandardOutput()), writer.exitCode()};
}

} // namespace

// Qt Test runs the private slots in this order and calls a slot once per row of the slot with the
// same name and _data behind it.
class TestPracticeLog : public QObject {
    Q_OBJECT
private slots:
    void attemptsSurviveAReopen();
    void progressPerDay();
    void csvExport();
    void olderSchemaIsMigrated();
    void faults_data();
    void faults();
    void withoutItsModule_data();
    void withoutItsModule();
    void killDuringThousandWrites();
    void lockedWhileRecording();
    void diskFull();
};

void TestPracticeLog::attemptsSurviveAReopen() {
    QTemporaryDir dir;
    // Neither folder exists yet, so the log has to create both. The 123 ms in the time below show
    // whether fractions of a second survive storage.
    const QString path = dir.filePath(QStringLiteral("nested/folder/practice.sqlite"));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1'760'000'000'123);
    AttemptRecord unreached = attemptAt(time.addSecs(5), 0ms, QStringLiteral("3-drawBend-1"));
    // An attempt that did not reach the target has no values here. They must come back as absent,
    // not as 0.
    unreached.score.timeToReach.reset();
    unreached.score.meanCents.reset();
    unreached.score.spreadCents.reset();
    {
        // The log is destroyed at the end of this block, so the comparison below reads from the
        // file and not from anything the first object held.
        PracticeLog log(path);
        QVERIFY2(log.available(), log.error());
        QVERIFY(log.record(attemptAt(time, 1000ms)));
        QVERIFY(log.record(unreached));
    }
    PracticeLog again(path);
    QVERIFY(again.available());
    QCOMPARE(again.attempts(), (QList<AttemptRecord>{attemptAt(time, 1000ms), unreached}));
    // The filter takes cell and tuning together: the same cell name in another tuning, as in the
    // next check, finds nothing.
    QCOMPARE(again.attempts(QStringLiteral("3-drawBend-1"), QStringLiteral("richter")),
             QList<AttemptRecord>{unreached});
    QVERIFY(again.attempts(QStringLiteral("3-drawBend-1"), QStringLiteral("country")).isEmpty());
    QVERIFY(PracticeLog::defaultPath().endsWith(QStringLiteral("/practice.sqlite")));
}

void TestPracticeLog::progressPerDay() {
    QTemporaryDir dir;
    PracticeLog log(dir.filePath(QStringLiteral("practice.sqlite")));
    const QDateTime monday(QDate(2026, 12, 21), QTime(9, 0));
    const QDateTime tuesday(QDate(2026, 12, 22), QTime(20, 0));
    for (auto held : {300ms, 900ms, 600ms}) {
        QVERIFY(log.record(attemptAt(monday, held)));
    }
    for (auto held : {1200ms, 800ms}) {
        QVERIFY(log.record(attemptAt(tuesday, held)));
    }
    // A far longer hold on the same day but in another cell. If the filter let it through, Tuesday
    // would show 3 attempts and a best of 5000 ms.
    QVERIFY(log.record(attemptAt(tuesday, 5000ms, QStringLiteral("0-drawBend-1"))));
    // Day, number of attempts, longest hold and mean hold. Monday has (300 + 900 + 600) / 3 = 600
    // ms, Tuesday (1200 + 800) / 2 = 1000 ms. The longest hold of Monday is neither its first nor
    // its last attempt, so order cannot stand in for the maximum.
    const QList<DailyProgress> expected{{QDate(2026, 12, 21), 3, 900ms, 600ms},
                                        {QDate(2026, 12, 22), 2, 1200ms, 1000ms}};
    QCOMPARE(log.progress(QStringLiteral("2-drawBend-2"), QStringLiteral("richter")), expected);
}

void TestPracticeLog::csvExport() {
    QTemporaryDir dir;
    PracticeLog log(dir.filePath(QStringLiteral("practice.sqlite")));
    AttemptRecord attempt = attemptAt(QDateTime::fromMSecsSinceEpoch(1'760'000'000'123), 1200ms);
    // A comma and quotation marks force quoting: the field is wrapped in quotes and the inner ones
    // are doubled.
    attempt.tuning = QStringLiteral("odd, \"quoted\"");
    QVERIFY(log.record(attempt));
    attempt.score.timeToReach.reset();
    attempt.score.meanCents.reset();
    attempt.score.spreadCents.reset();
    QVERIFY(log.record(attempt));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(log.exportCsv(out));
    const QStringList lines = QString::fromUtf8(out.data()).split(QLatin1Char('\n'));
    // A header, two rows, and the empty piece that split() leaves after the final line break.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("time,harp_key,tuning,cell,a4_hz,duration_ms,"
                                      "time_to_reach_ms,held_ms,longest_run_ms,mean_cents,"
                                      "spread_cents"));
    QCOMPARE(lines[1], QStringLiteral("2025-10-09T08:53:20.123Z,G,\"odd, \"\"quoted\"\"\","
                                      "2-drawBend-2,442.00,1700,400,1200,1200,-1.25,2.50"));
    // Absent values become empty fields, so the number of columns stays the same: nothing between
    // 1700 and 1200, and two empty fields at the end.
    QCOMPARE(lines[2], QStringLiteral("2025-10-09T08:53:20.123Z,G,\"odd, \"\"quoted\"\"\","
                                      "2-drawBend-2,442.00,1700,,1200,1200,,"));
    QCOMPARE(lines[3], QString());
}

void TestPracticeLog::olderSchemaIsMigrated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
    {
        // The first version's schema, with one attempt, as an earlier program left it.
        RawDatabase raw(path);
        QVERIFY(raw.exec(QStringLiteral(
            "CREATE TABLE attempts (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
            "harp_key INTEGER NOT NULL, tuning TEXT NOT NULL, cell TEXT NOT NULL, "
            "duration_ms INTEGER NOT NULL, reach_ms INTEGER, held_ms INTEGER NOT NULL, "
            "longest_ms INTEGER NOT NULL, mean_cents REAL, spread_cents REAL)")));
        // The values follow the column order of the table above. The NULL is the time to reach,
        // checked below as absent.
        QVERIFY(raw.exec(QStringLiteral("INSERT INTO attempts VALUES "
                                        "(1, 1000, 0, 'richter', '3-draw-0', 900, NULL, 700, "
                                        "600, 1.5, 0.5)")));
        // The version is what tells the log which steps a file still needs; a new SQLite file has
        // 0. The raw connection closes at the end of the block, before the log opens the file.
        QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version=1")));
    }
    PracticeLog log(path);
    QVERIFY2(log.available(), log.error());
    const QList<AttemptRecord> attempts = log.attempts();
    QCOMPARE(attempts.size(), 1);
    // The old table has no column for the reference pitch, so attempts from that time are given
    // 440 Hz.
    QCOMPARE(attempts[0].a4Frequency, 440.0);
    QCOMPARE(attempts[0].score.held, 700ms);
    QVERIFY(!attempts[0].score.timeToReach);
    // A migrated table must also take new rows, which carry the column the old one lacked.
    QVERIFY(log.record(attemptAt(QDateTime::currentDateTime(), 100ms)));
    RawDatabase raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), PracticeLog::schemaVersion);
}

using Setup = std::function<QString(const QTemporaryDir&)>; // gives the database's path
// Lets a function be a column of test data. The rows are built before faults() creates its folder,
// so they carry the preparation as a function to be run there.
Q_DECLARE_METATYPE(Setup)

void TestPracticeLog::faults_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("message");

    // The log lives only for this call, so a row that damages the file does so after the log has
    // gone.
    const auto filled = [](const QString& path, int count) {
        PracticeLog log(path);
        for (int i = 0; i < count; ++i) {
            log.record(attemptAt(QDateTime::fromMSecsSinceEpoch(i * 1000LL), 100ms));
        }
    };
    // Nobody can create a file in procfs, not even the superuser, so this row still covers an
    // unwritable folder where the next one is skipped.
    QTest::newRow("read-only folder (a read-only file system)")
        << Setup([](const QTemporaryDir&) { return QStringLiteral("/proc/self/practice.sqlite"); })
        << false << QByteArray(PracticeLog::unwritableMessage);
    // faults() looks for the 0555 in this name to decide on skipping, so the two must change
    // together.
    QTest::newRow("read-only folder (mode 0555)") << Setup([](const QTemporaryDir& dir) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        return dir.filePath(QStringLiteral("practice.sqlite"));
    }) << false << QByteArray(PracticeLog::unwritableMessage);
    // A plain file holds the name of the parent folder, so that folder can be neither created nor
    // entered.
    QTest::newRow("a file where the folder should be") << Setup([](const QTemporaryDir& dir) {
        QFile file(dir.filePath(QStringLiteral("folder")));
        file.open(QIODevice::WriteOnly);
        return dir.filePath(QStringLiteral("folder/practice.sqlite"));
    }) << false << QByteArray(PracticeLog::unwritableMessage);
    // 8192 bytes without the header that an SQLite file starts with.
    QTest::newRow("no database at all") << Setup([](const QTemporaryDir& dir) {
        const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(8192, 'x'));
        return path;
    }) << false << QByteArray(PracticeLog::damagedMessage);
    // 400 attempts spread the table over several pages. The first page stays intact, so the file
    // still passes for a database and the damage shows only when further pages are read.
    QTest::newRow("damaged pages") << Setup([filled](const QTemporaryDir& dir) {
        const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
        filled(path, 400);
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        const qint64 size = file.size();
        // Every page after the first scrambled, the header kept.
        for (qint64 at = 4096; at + 64 < size; at += 512) {
            file.seek(at);
            file.write(QByteArray(64, char(0xA5)));
        }
        return path;
    }) << false << QByteArray(PracticeLog::damagedMessage);
    QTest::newRow("from a newer version") << Setup([](const QTemporaryDir& dir) {
        const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
        // The temporary connection ends with this statement, so the file is written and closed
        // before the path is handed on.
        RawDatabase(path).exec(QStringLiteral("PRAGMA user_version=99"));
        return path;
    }) << false << QByteArray(PracticeLog::newerMessage);
}

void TestPracticeLog::faults() {
    QFETCH(Setup, setup);
    QFETCH(bool, opens);
    QFETCH(QByteArray, message);
    // Permission bits do not hold back the superuser: the log would open and the row would fail
    // for the wrong reason.
    if (QByteArray(QTest::currentDataTag()).contains("0555") && geteuid() == 0) {
        QSKIP("the superuser writes into any folder");
    }
    QTemporaryDir dir;
    const QString path = setup(dir);
    // Taken after the setup and before the log sees the file, so a difference can only come from
    // the log. For the rows without a readable file both digests are empty.
    const QByteArray before = digest(path);
    {
        PracticeLog log(path);
        QCOMPARE(log.available(), opens);
        QCOMPARE(QByteArray(log.error()), message);
        // Without history the trainer goes on: nothing is stored, nothing throws.
        QVERIFY(!log.record(attemptAt(QDateTime::currentDateTime(), 100ms)));
        QVERIFY(log.attempts().isEmpty());
        QVERIFY(log.progress(QStringLiteral("2-drawBend-2"), QStringLiteral("richter")).isEmpty());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!log.exportCsv(out));
    }
    // The file is kept as it was.
    QCOMPARE(digest(path), before);
    // Gives the owner write access again, without which QTemporaryDir could not remove what is in
    // the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestPracticeLog::withoutItsModule_data() {
    QTest::addColumn<QString>("module"); // a file name in a scratch folder, or a path
    QTest::addColumn<QByteArray>("content");
    // With empty content no file is written, so the name points at nothing in the scratch folder.
    QTest::newRow("missing") << QStringLiteral("reedwise_practice.so") << QByteArray();
    QTest::newRow("not a library")
        << QStringLiteral("reedwise_practice.so") << QByteArray("not a library\n");
    // A module of the program, but not this one.
    QTest::newRow("the printing module")
        << programModulePath(QStringLiteral("reedwise_print.so")) << QByteArray();
}

// Without its database module the history is unavailable with its own message, and the file
// already there is kept: opened again with the module, it holds what it held.
void TestPracticeLog::withoutItsModule() {
    QFETCH(QString, module);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
    const AttemptRecord kept = attemptAt(QDateTime::fromMSecsSinceEpoch(1000), 300ms);
    // Stored with the default module by a temporary log that is gone after this line.
    QVERIFY(PracticeLog(path).record(kept));
    const QString file = QFileInfo(module).isAbsolute() ? module : dir.filePath(module);
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    // A path from the build must exist; otherwise this row would only repeat the missing one.
    QVERIFY2(!QFileInfo(module).isAbsolute() || QFile::exists(file), qPrintable(file));
    const QByteArray before = digest(path);
    {
        PracticeLog log(path, file);
        QVERIFY(!log.available());
        QCOMPARE(QByteArray(log.error()), QByteArray(PracticeLog::missingMessage));
        QVERIFY(!log.record(attemptAt(QDateTime::currentDateTime(), 100ms)));
        QVERIFY(log.attempts().isEmpty());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!log.exportCsv(out));
    }
    QCOMPARE(digest(path), before);
    QCOMPARE(PracticeLog(path).attempts(), QList<AttemptRecord>{kept});
}

void TestPracticeLog::killDuringThousandWrites() {
    // Killed at three points of a run of writes: the database is whole and holds every attempt
    // reported stored, and at most the one being written besides. The run is far longer than
    // the kill points, so that a fast writer is still writing when the kill comes.
    constexpr int writes = 100000;
    for (int killAfter : {1, 250, 700}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
        QProcess writer;
        writer.start(qEnvironmentVariable("REEDWISE_PRACTICE_LOG_WRITER"),
                     {path, QString::number(writes)});
        QVERIFY(writer.waitForStarted());
        int stored = 0;
        QByteArray pending;
        // Counts line breaks, not reads: a read may end in the middle of a line, which counts once
        // the rest has arrived. The loop also ends when nothing comes for 30 s.
        while (stored < killAfter && writer.waitForReadyRead(30000)) {
            pending += writer.readAllStandardOutput();
            stored = int(pending.count('\n'));
        }
        QCOMPARE(stored, killAfter);
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished());
        // Lines written between the last read and the kill are still in the pipe. They report
        // stored attempts too, so the count is taken again over the whole output.
        pending += writer.readAllStandardOutput();
        stored = int(pending.count('\n'));
        QVERIFY2(stored < writes, "the writer ended before it was killed");

        {
            RawDatabase raw(path);
            QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
        }
        PracticeLog log(path);
        QVERIFY2(log.available(), log.error());
        const qsizetype kept = log.attempts().size();
        // The writer prints after record() has returned. A kill between the two leaves one row
        // more than reported: with 250 lines read, 250 or 251 rows are right, while 249 would mean
        // a lost attempt.
        QVERIFY2(kept == stored || kept == stored + 1,
                 qPrintable(QStringLiteral("%1 kept, %2 reported").arg(kept).arg(stored)));
        QVERIFY(log.record(attemptAt(QDateTime::currentDateTime(), 100ms)));
    }
}

void TestPracticeLog::lockedWhileRecording() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
    PracticeLog log(path);
    QVERIFY(log.record(attemptAt(QDateTime::currentDateTime(), 100ms)));
    {
        // Another program holds the write lock.
        RawDatabase other(path);
        // Takes the lock at once; a plain BEGIN would wait for the first statement that needs it.
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(!log.record(attemptAt(QDateTime::currentDateTime(), 200ms)));
        QCOMPARE(QByteArray(log.error()), QByteArray(PracticeLog::lockedMessage));
        // Opening while it is held fails the same way and leaves the file alone.
        PracticeLog second(path);
        // Both outcomes are accepted, since in SQLite's write-ahead mode readers get in beside an
        // exclusive transaction. Only the message of a refusal is fixed.
        if (!second.available()) {
            QCOMPARE(QByteArray(second.error()), QByteArray(PracticeLog::lockedMessage));
        }
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }
    // Once the lock has gone, the next attempt is stored.
    QVERIFY(log.record(attemptAt(QDateTime::currentDateTime(), 300ms)));
    QCOMPARE(QByteArray(log.error()), QByteArray(""));
    // The attempts of 100 ms and 300 ms. The one refused under the lock is not kept back and
    // stored later.
    QCOMPARE(log.attempts().size(), 2);
}

void TestPracticeLog::diskFull() {
    // No small file system can be mounted here: the writer runs under a file-size limit, past
    // which every write fails the way it fails on a full disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("practice.sqlite"));
    // A limit of 1 MiB, far too small for 100000 attempts, so the writer must fail on the way.
    const WriterRun run = runWriter({path, QStringLiteral("100000"), QStringLiteral("1048576")});
    QCOMPARE(run.exitCode, 4);
    const QStringList lines = run.output.trimmed().split(QLatin1Char('\n'));
    // Shows that the failure came in the middle of the run and not with the first writes.
    QVERIFY(lines.size() > 10);
    QVERIFY2(lines.last().startsWith(QStringLiteral("failed ")), qPrintable(lines.last()));
    const QString message = lines.last().mid(7);
    // The system reports a passed size limit and a full disk as different errors, so either
    // message is right here.
    QVERIFY2(message == QLatin1String(PracticeLog::fullMessage) ||
                 message == QLatin1String(PracticeLog::saveFailedMessage),
             qPrintable(message));
    // Every attempt stored before the failure is there, in a whole database.
    PracticeLog log(path);
    QVERIFY2(log.available(), log.error());
    // The last line reports the failure and the others one stored attempt each. The limit held for
    // the writer's process alone, so this one opens the file without it.
    QCOMPARE(log.attempts().size(), lines.size() - 1);
    RawDatabase raw(path);
    QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestPracticeLog)
#include "test_practice_log.moc"
