/*
 * Keeps practice attempts in an SQLite file through a named Qt SQL connection of the store's own.
 * Construction opens the file, checks its health and schema version, sets the journal mode and
 * migrates an older schema; the outcome is kept in m_available, without which record() and
 * attempts() do nothing. Methods fetch the connection by name instead of holding a handle, which
 * lets the destructor remove it. Failures are turned into PracticeLog's messages and kept in
 * m_error. Qt ties a connection to its thread, so a store belongs on the thread that built it.
 */
#include "trainer/store/sql_practice_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>

namespace reedwise {

namespace {

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode {
    sqliteBusy = 5,
    sqliteLocked = 6,
    sqliteReadOnly = 8,
    sqliteCorrupt = 11,
    sqliteFull = 13,
    sqliteCantOpen = 14,
    sqliteNotADatabase = 26,
};

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The low byte of an extended SQLite code is its primary code: 261 & 0xFF is 5, sqliteBusy. An
    // error without a numeric code gives -1, which matches no case in messageFor() and so selects
    // the caller's fallback.
    return ok ? code & 0xFF : -1;
}

// The fallback says what the failed step most likely means when the code does not settle it, so
// each caller passes its own.
const char* messageFor(const QSqlError& error, const char* otherwise) {
    switch (primaryCode(error)) {
    case sqliteBusy:
    case sqliteLocked:
        return PracticeLog::lockedMessage;
    case sqliteCorrupt:
    case sqliteNotADatabase:
        return PracticeLog::damagedMessage;
    case sqliteFull:
        return PracticeLog::fullMessage;
    case sqliteReadOnly:
    case sqliteCantOpen:
        return PracticeLog::unwritableMessage;
    default:
        return otherwise;
    }
}

// Each step takes the schema from the version before it to its own.
constexpr std::array<const char*, 3> migrationSteps = {
    // 1: the attempts and their scores.
    "CREATE TABLE attempts (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, "
    "harp_key INTEGER NOT NULL, tuning TEXT NOT NULL, cell TEXT NOT NULL, "
    "duration_ms INTEGER NOT NULL, reach_ms INTEGER, held_ms INTEGER NOT NULL, "
    "longest_ms INTEGER NOT NULL, mean_cents REAL, spread_cents REAL)",
    "CREATE INDEX attempts_target ON attempts (cell, tuning, time_ms)",
    // 2: the A4 reference each attempt was measured against.
    "ALTER TABLE attempts ADD COLUMN a4_hz REAL NOT NULL DEFAULT 440",
};
// The schema version after each step.
constexpr std::array<int, 3> migrationVersions = {1, 1, 2};

// An absent value is bound as a typed null and stored as SQL NULL, which keeps a target that was
// not reached apart from one reached after 0 ms.
QVariant optionalValue(const std::optional<std::chrono::milliseconds>& value) {
    return value ? QVariant(qlonglong(value->count())) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant optionalValue(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace

// The object's address in the name keeps two live stores from sharing, and so replacing, each
// other's connection.
SqlPracticeStore::SqlPracticeStore(const QString& path)
    : m_path(path)
    , m_connection(QStringLiteral("practice-log-%1").arg(quintptr(this), 0, 16)) {
    m_available = open();
}

SqlPracticeStore::~SqlPracticeStore() {
    {
        // The inner block destroys this handle before removeDatabase(), which requires that no
        // handle or query on the connection is left. Passing false keeps the lookup from opening
        // the database again.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Const because attempts() reports through it too. It sets only the message: a failed insert or
// read does not make the store unavailable.
void SqlPracticeStore::fail(const char* message) const {
    m_error = message;
}

// The order matters: the checks only read, and the journal mode and schema are touched only once
// the file has proved sound and not too new. Each failure leaves a message and returns false.
bool SqlPracticeStore::open() {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        fail(PracticeLog::unwritableMessage);
        return false;
    }
    // SQLite creates a missing file but not a missing folder.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        fail(PracticeLog::unwritableMessage);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // Name and options take effect at open(), so both are set before it.
    db.setDatabaseName(m_path);
    // A short wait for a writer that holds the lock only briefly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
    if (!db.open()) {
        fail(messageFor(db.lastError(), PracticeLog::unwritableMessage));
        return false;
    }
    QSqlQuery query(db);
    // A file that is no database, or a damaged one, fails here and is left alone.
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next() ||
        query.value(0).toString() != QLatin1String("ok")) {
        // When quick_check runs but reports a problem, there is no SQL error to read, and the
        // fallback gives the damaged message.
        fail(messageFor(query.lastError(), PracticeLog::damagedMessage));
        return false;
    }
    // Ends the read, since a statement still active could hold a lock that hinders the later
    // changes.
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        fail(messageFor(query.lastError(), PracticeLog::damagedMessage));
        return false;
    }
    // SQLite reports 0 for a file whose version was never set, so a new database counts as version
    // 0 and gets every migration step.
    const int version = query.value(0).toInt();
    query.finish();
    // Checked before anything is written, so that a newer program's file stays as it is.
    if (version > PracticeLog::schemaVersion) {
        fail(PracticeLog::newerMessage);
        return false;
    }
    // Neither setting can be changed inside a transaction, so they come before migrate(). In WAL
    // mode, FULL syncs the log at each commit, so a committed attempt also survives a power cut.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
        fail(messageFor(query.lastError(), PracticeLog::unwritableMessage));
        return false;
    }
    return version == PracticeLog::schemaVersion || migrate(version);
}

bool SqlPracticeStore::migrate(int version) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    // All steps at once or none: a killed migration leaves the old version.
    if (!db.transaction()) {
        fail(messageFor(db.lastError(), PracticeLog::unwritableMessage));
        return false;
    }
    for (size_t i = 0; i < migrationSteps.size(); ++i) {
        // Version 0 runs all three steps; version 1 skips the two marked 1 and only adds the a4_hz
        // column, where existing rows get 440. A new step needs an entry in both arrays and a
        // higher PracticeLog::schemaVersion.
        if (migrationVersions[i] > version && !query.exec(QLatin1String(migrationSteps[i]))) {
            fail(messageFor(query.lastError(), PracticeLog::unwritableMessage));
            db.rollback();
            return false;
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(PracticeLog::schemaVersion)) ||
        !db.commit()) {
        fail(messageFor(query.lastError().isValid() ? query.lastError() : db.lastError(),
                        PracticeLog::unwritableMessage));
        db.rollback();
        return false;
    }
    return true;
}

bool SqlPracticeStore::record(const AttemptRecord& attempt) {
    if (!m_available) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO attempts (time_ms, harp_key, tuning, cell, a4_hz, duration_ms, reach_ms, "
        "held_ms, longest_ms, mean_cents, spread_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const AttemptScore& score = attempt.score;
    // Values are bound by position, so these calls must keep the order of the column list above.
    // The time is stored as milliseconds since the epoch, independent of time zone.
    query.addBindValue(attempt.time.toMSecsSinceEpoch());
    query.addBindValue(attempt.harpKey);
    query.addBindValue(attempt.tuning);
    query.addBindValue(attempt.cell);
    query.addBindValue(attempt.a4Frequency);
    query.addBindValue(qlonglong(score.duration.count()));
    query.addBindValue(optionalValue(score.timeToReach));
    query.addBindValue(qlonglong(score.held.count()));
    query.addBindValue(qlonglong(score.longestRun.count()));
    query.addBindValue(optionalValue(score.meanCents));
    query.addBindValue(optionalValue(score.spreadCents));
    // One statement is one transaction of its own.
    if (!query.exec()) {
        fail(messageFor(query.lastError(), PracticeLog::saveFailedMessage));
        return false;
    }
    // A successful save clears earlier messages, including one left by a failed read; attempts()
    // itself does not clear any.
    m_error = "";
    return true;
}

QList<AttemptRecord> SqlPracticeStore::attempts(const QString& cell, const QString& tuning) const {
    QList<AttemptRecord> records;
    if (!m_available) {
        return records;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Rows are read once from front to back, so the driver need not cache them.
    query.setForwardOnly(true);
    const QString columns = QStringLiteral(
        "SELECT time_ms, harp_key, tuning, cell, a4_hz, duration_ms, reach_ms, held_ms, "
        "longest_ms, mean_cents, spread_cents FROM attempts");
    // Without a cell the tuning is ignored and all attempts are selected. In both queries the id
    // settles the order of attempts with equal times.
    if (cell.isEmpty()) {
        query.prepare(columns + QStringLiteral(" ORDER BY time_ms, id"));
    } else {
        query.prepare(columns +
                      QStringLiteral(" WHERE cell = ? AND tuning = ? ORDER BY time_ms, id"));
        query.addBindValue(cell);
        query.addBindValue(tuning);
    }
    if (!query.exec()) {
        fail(messageFor(query.lastError(), PracticeLog::damagedMessage));
        return records;
    }
    using std::chrono::milliseconds;
    while (query.next()) {
        AttemptRecord record;
        record.time = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong());
        record.harpKey = query.value(1).toInt();
        record.tuning = query.value(2).toString();
        record.cell = query.value(3).toString();
        record.a4Frequency = query.value(4).toDouble();
        record.score.duration = milliseconds(query.value(5).toLongLong());
        // Null is tested first because toLongLong() would turn it into 0, a target reached at
        // once. The two cents columns below need the same test.
        if (!query.isNull(6)) {
            record.score.timeToReach = milliseconds(query.value(6).toLongLong());
        }
        record.score.held = milliseconds(query.value(7).toLongLong());
        record.score.longestRun = milliseconds(query.value(8).toLongLong());
        if (!query.isNull(9)) {
            record.score.meanCents = query.value(9).toDouble();
        }
        if (!query.isNull(10)) {
            record.score.spreadCents = query.value(10).toDouble();
        }
        records.append(record);
    }
    return records;
}

} // namespace reedwise
