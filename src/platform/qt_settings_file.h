#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>

namespace reedwise {

// Care of a QSettings INI file that QSettings itself does not take: a lock left by a killed
// writer (QSettings waits 30 s before it takes over an empty one, and for a live holder until
// its lock is 30 s old), temporary files of an interrupted save, and damage that QSettings
// reads past without reporting it (a quote that never closes swallows the entries after it).
class QtSettingsFile {
public:
    // How long a write waits for another live writer before it gives up.
    static constexpr std::chrono::milliseconds lockBound{2000};
    // Set-aside copies kept beside the file; older ones are removed.
    static constexpr int keptDamagedCopies = 5;

    // What a write does when it finds the file damaged.
    enum class OnDamage {
        setAside, // set the file aside, write a clean one, then write the value
        skip,     // write nothing and leave the file for the next start
    };

    explicit QtSettingsFile(QString path);

    const QString& path() const { return m_path; }
    // The set-aside copies, oldest first: "<file>.damaged-<UTC time>", never overwritten.
    QStringList damagedCopies() const;

    // Removes the lock file when its owner is gone: empty or unreadable, or naming a process
    // of this host that no longer runs.
    void removeStaleLock() const;
    // True when no live writer holds the lock, or it let go within `bound`.
    bool lockFree(std::chrono::milliseconds bound = lockBound) const;
    // Removes "<file>.XXXXXX" left by a save that was cut short; only while nobody writes.
    void removeLeftoverTemporaries() const;
    // Damaged: QSettings reports a format error, or a quote that never closes swallowed at
    // least one entry or group. A file QSettings wrote is never damaged, and a file that is
    // not damaged is never changed.
    bool damaged() const;
    // A damaged file is renamed to a new damaged copy and a clean one is written with every
    // value QSettings read from it, plus the swallowed entries. False only when a damaged
    // file could not be set aside, or another writer held the lock past lockBound.
    bool repairDamage() const;
    // Writes one value within lockBound; false when it was not stored.
    bool writeValue(const QString& key, const QVariant& value, OnDamage onDamage) const;
    // All of the above but the write, as at the start of a run.
    void prepare() const;

private:
    QString newDamagedCopyPath() const;

    QString m_path;
};

} // namespace reedwise
