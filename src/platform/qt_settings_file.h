#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <chrono>

namespace reedwise {

// Care of a QSettings INI file that QSettings itself does not take: a lock left by a killed
// writer (QSettings waits 30 s before it takes over an empty one), temporary files of an
// interrupted save, and damage that QSettings reads past without reporting it (one bad line
// swallows the lines after it, so a good value silently disappears).
class QtSettingsFile {
public:
    // How long a write waits for another live writer before it gives up.
    static constexpr std::chrono::milliseconds lockBound{2000};

    explicit QtSettingsFile(QString path);

    const QString& path() const { return m_path; }
    QString damagedCopyPath() const { return m_path + QStringLiteral(".damaged"); }

    // Removes the lock file when its owner is gone: empty or unreadable, or naming a process
    // of this host that no longer runs.
    void removeStaleLock() const;
    // True when no live writer holds the lock, or it let go within `bound`.
    bool lockFree(std::chrono::milliseconds bound = lockBound) const;
    // Removes "<file>.XXXXXX" left by a save that was cut short; only while nobody writes.
    void removeLeftoverTemporaries() const;
    // The file is damaged when QSettings reports a format error, or when a line read on its
    // own gives a value that the whole-file read lost or changed. A damaged file is renamed to
    // damagedCopyPath() and a clean one is written with every value recovered, each from its
    // own line where it has one. False only when a damaged file could not be set aside.
    bool repairDamage() const;
    // All of the above, as at the start of a run.
    void prepare() const;

private:
    // Every key=value line parsed on its own, with the section it stands in.
    QHash<QString, QVariant> valuesLineByLine() const;

    QString m_path;
};

} // namespace reedwise
