#pragma once

#include "trainer/attempt_score.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QIODevice;

namespace reedwise {

class PracticeStore;

// One stored attempt.
struct AttemptRecord {
    QDateTime time;
    int harpKey = 0; // pitch class, 0 = C
    QString tuning;  // the tuning's id
    QString cell;    // the target cell's id
    double a4Frequency = 440;
    AttemptScore score;

    bool operator==(const AttemptRecord&) const = default;
};

// The best and the median hold of one day's attempts at one target.
struct DailyProgress {
    QDate day;
    int attempts = 0;
    std::chrono::milliseconds bestHold{0};
    std::chrono::milliseconds medianHold{0};

    bool operator==(const DailyProgress&) const = default;
};

// The lasting record of practice: an SQLite database of every attempt, written one
// transaction per attempt in WAL mode so that a killed program loses at most the attempt being
// written. A database that cannot be opened, is damaged, locked or from a newer version leaves
// the log unavailable with a message; the file is never deleted or replaced.
class PracticeLog {
public:
    static constexpr int schemaVersion = 2;
    // Messages (source texts, translated where shown).
    static constexpr char damagedMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise",
        "The practice history is damaged. Practice goes on without it; the file is kept as it is.");
    static constexpr char lockedMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise",
        "The practice history is in use by another program. Practice goes on without it.");
    static constexpr char unwritableMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "The practice history cannot be written here. Practice goes on without it.");
    static constexpr char newerMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "The practice history comes from a newer version of Reedwise. Practice goes "
                    "on without it; the file is kept as it is.");
    static constexpr char fullMessage[] =
        QT_TRANSLATE_NOOP("Reedwise", "Could not save the attempt: the disk is full.");
    static constexpr char saveFailedMessage[] =
        QT_TRANSLATE_NOOP("Reedwise", "Could not save the attempt to the practice history.");
    static constexpr char missingMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "The practice history cannot be opened: its part of Reedwise is missing or "
                    "damaged. Practice goes on without it; reinstall Reedwise to keep it.");

    // The database in the user's data folder.
    static QString defaultPath();

    // Opens (creating it and its folder if need be) and migrates the database at path.
    explicit PracticeLog(const QString& path);
    // The same with the database module's file given (programModulePath's by default).
    PracticeLog(const QString& path, const QString& module);
    ~PracticeLog();
    PracticeLog(const PracticeLog&) = delete;
    PracticeLog& operator=(const PracticeLog&) = delete;

    bool available() const;
    // The last failure's message (a source text); empty when there was none.
    const char* error() const;
    const QString& path() const { return m_path; }

    // False, with the error set, when the attempt could not be stored.
    bool record(const AttemptRecord& attempt);
    // Every attempt, oldest first; those at one target cell and tuning when cell is given.
    QList<AttemptRecord> attempts(const QString& cell = {}, const QString& tuning = {}) const;
    // Per day (local time), oldest first, for one target cell and tuning.
    QList<DailyProgress> progress(const QString& cell, const QString& tuning) const;
    // Every attempt as comma-separated values with a header line.
    bool exportCsv(QIODevice& out) const;

private:
    QString m_path;
    // None when the module is missing or damaged.
    std::unique_ptr<PracticeStore> m_store;
};

} // namespace reedwise
