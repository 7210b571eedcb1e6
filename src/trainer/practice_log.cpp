/*
 * Stands between the program and the practice database, which a separately loaded module provides.
 * The constructor asks that module for a store, and the other calls forward to it; without a store
 * they answer with false, an empty list or missingMessage, so callers need no check of their own.
 * Daily figures and CSV text are computed here from the store's records, and the daily figures
 * depend on those arriving oldest first.
 */
#include "trainer/practice_log.h"

#include "music/theory.h"
#include "services/program_module.h"
#include "trainer/practice_store.h"

#include <QDir>
#include <QIODevice>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>

namespace reedwise {

namespace {

// Quotes a field only if it holds a comma, a quote or a line feed, doubling inner quotes: a"b
// becomes "a""b".
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString PracticeLog::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("practice.sqlite"));
}

PracticeLog::PracticeLog(const QString& path)
    : PracticeLog(path,
                  programModulePath(QString::fromLatin1(PracticeStoreModule::moduleFileName))) {}

PracticeLog::PracticeLog(const QString& path, const QString& module)
    : m_path(path) {
    QString why;
    auto* store = qobject_cast<PracticeStoreModule*>(loadProgramModule(module, &why));
    // The cast also gives null for a module that loaded but has another interface, in which case
    // why may be empty.
    if (!store) {
        qWarning(
            "Reedwise: cannot open the practice history with %s: %s", qUtf8Printable(module),
            qUtf8Printable(why.isEmpty() ? QStringLiteral("not a practice history module") : why));
        return;
    }
    m_store = store->open(path);
}

PracticeLog::~PracticeLog() = default;

bool PracticeLog::available() const {
    return m_store && m_store->available();
}

const char* PracticeLog::error() const {
    return m_store ? m_store->error() : missingMessage;
}

bool PracticeLog::record(const AttemptRecord& attempt) {
    return m_store && m_store->record(attempt);
}

QList<AttemptRecord> PracticeLog::attempts(const QString& cell, const QString& tuning) const {
    return m_store ? m_store->attempts(cell, tuning) : QList<AttemptRecord>();
}

QList<DailyProgress> PracticeLog::progress(const QString& cell, const QString& tuning) const {
    QList<DailyProgress> days;
    QList<std::chrono::milliseconds> holds;
    // Writes the collected holds into the last day and empties the list for the next. It must run
    // before a new day is appended, or the figures would land on the wrong day.
    const auto close = [&] {
        if (holds.isEmpty()) {
            return;
        }
        std::sort(holds.begin(), holds.end());
        DailyProgress& day = days.last();
        day.attempts = int(holds.size());
        day.bestHold = holds.last();
        const qsizetype mid = holds.size() / 2;
        // Holds of 100, 300, 500 and 900 ms have mid 2 and a median of (300 + 500) / 2 = 400 ms;
        // with an odd count the middle one is taken.
        day.medianHold = holds.size() % 2 ? holds[mid] : (holds[mid - 1] + holds[mid]) / 2;
        holds.clear();
    };
    for (const AttemptRecord& record : attempts(cell, tuning)) {
        const QDate day = record.time.toLocalTime().date();
        // Only the last day is compared, so records out of time order would split one date into
        // several entries. The date is local, so an attempt just after local midnight opens a new
        // day.
        if (days.isEmpty() || days.last().day != day) {
            close();
            days.append({day});
        }
        holds.append(record.score.held);
    }
    // No later record closes the final day, so it is done here; with no records this does nothing.
    close();
    return days;
}

bool PracticeLog::exportCsv(QIODevice& out) const {
    if (!available()) {
        return false;
    }
    QTextStream stream(&out);
    stream << "time,harp_key,tuning,cell,a4_hz,duration_ms,time_to_reach_ms,held_ms,"
              "longest_run_ms,mean_cents,spread_cents\n";
    // A missing value becomes an empty field, distinct from 0.00. QString::number writes a decimal
    // point in every locale, so no stray comma splits a column.
    const auto number = [](const auto& value) {
        return value ? QString::number(double(*value), 'f', 2) : QString();
    };
    for (const AttemptRecord& record : attempts()) {
        const AttemptScore& score = record.score;
        // Times are exported in UTC, unlike the local days of progress(). The field order must
        // match the header line above.
        stream << record.time.toUTC().toString(Qt::ISODateWithMs) << ','
               << csvField(keyNames()[size_t(record.harpKey) % 12]) << ','
               << csvField(record.tuning) << ',' << csvField(record.cell) << ','
               << QString::number(record.a4Frequency, 'f', 2) << ',' << score.duration.count()
               << ','
               << (score.timeToReach ? QString::number(score.timeToReach->count()) : QString())
               << ',' << score.held.count() << ',' << score.longestRun.count() << ','
               << number(score.meanCents) << ',' << number(score.spreadCents) << '\n';
    }
    // The stream buffers its output, so a write error may show in the status only after the flush.
    stream.flush();
    return stream.status() == QTextStream::Ok;
}

} // namespace reedwise
