#include "platform/qt_settings_file.h"

#include "platform/ini_damage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <utility>

namespace reedwise {

namespace {

bool processRuns(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

IniDamage examine(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? findIniDamage(file.readAll()) : IniDamage();
}

// Every value as QSettings reads it.
QList<std::pair<QString, QVariant>> readAll(const QString& path) {
    QList<std::pair<QString, QVariant>> values;
    QSettings settings(path, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values.append({key, settings.value(key)});
    return values;
}

} // namespace

QtSettingsFile::QtSettingsFile(QString path)
    : m_path(std::move(path)) {}

QStringList QtSettingsFile::damagedCopies() const {
    const QFileInfo file(m_path);
    const QDir directory = file.dir();
    QStringList copies;
    for (const QString& name : directory.entryList({file.fileName() + QStringLiteral(".damaged*")},
                                                   QDir::Files | QDir::Hidden))
        copies.append(directory.filePath(name));
    // The names carry the time with fixed widths, so their order is the order they were made.
    std::sort(copies.begin(), copies.end());
    return copies;
}

QString QtSettingsFile::newDamagedCopyPath() const {
    const QString base =
        m_path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = base;
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n);
    return path;
}

void QtSettingsFile::removeStaleLock() const {
    const QString lockPath = m_path + QStringLiteral(".lock");
    if (!QFileInfo::exists(lockPath))
        return;
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) ||
        (host == QSysInfo::machineHostName() && !processRuns(pid)))
        QFile::remove(lockPath);
}

bool QtSettingsFile::lockFree(std::chrono::milliseconds bound) const {
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(bound))
        // Only a holder makes QSettings wait; a folder not made yet or not writable it handles.
        return lock.error() != QLockFile::LockFailedError;
    lock.unlock();
    return true;
}

void QtSettingsFile::removeLeftoverTemporaries() const {
    const QFileInfo file(m_path);
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockBound))
        return;
    // A half-written copy is the file's name, a dot and six ASCII letters or digits. Checked
    // by hand, with no name filter: this runs at every start, and a pattern would bring the
    // regular-expression engine into it.
    const auto isTemporarySuffix = [](QStringView suffix) {
        return suffix.size() == 7 && suffix[0] == QLatin1Char('.') &&
               std::all_of(suffix.begin() + 1, suffix.end(),
                           [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
    };
    const QDir directory = file.dir();
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(file.fileName(), Qt::CaseInsensitive) &&
            isTemporarySuffix(QStringView(name).mid(file.fileName().size())))
            QFile::remove(directory.filePath(name));
    }
}

bool QtSettingsFile::damaged() const {
    return examine(m_path).found();
}

bool QtSettingsFile::repairDamage() const {
    if (!QFileInfo(m_path).isFile())
        return true;
    const IniDamage found = examine(m_path);
    if (!found.found())
        return true;
    // The clean file is written by QSettings, which would wait on a live writer's lock.
    if (!lockFree())
        return false;

    QList<std::pair<QString, QVariant>> values;
    if (found.swallowed) {
        QTemporaryFile freed(QDir::temp().filePath(QStringLiteral("reedwise-settings-XXXXXX")));
        if (!freed.open() || freed.write(found.freed) != found.freed.size() || !freed.flush())
            return false;
        values = readAll(freed.fileName());
    } else {
        values = readAll(m_path);
    }

    // Set aside for inspection before anything rewrites it; rename never replaces a file.
    if (!QFile::rename(m_path, newDamagedCopyPath()))
        return false;
    {
        QSettings clean(m_path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            clean.setValue(key, value);
        clean.sync();
    }
    const QStringList copies = damagedCopies();
    for (qsizetype i = 0; i + keptDamagedCopies < copies.size(); ++i)
        QFile::remove(copies[i]);
    return true;
}

bool QtSettingsFile::writeValue(const QString& key, const QVariant& value,
                                OnDamage onDamage) const {
    removeStaleLock();
    // Never over a damaged file, and never waiting on another writer without a limit.
    if (onDamage == OnDamage::setAside ? !repairDamage() : damaged())
        return false;
    if (!lockFree())
        return false;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void QtSettingsFile::prepare() const {
    removeStaleLock();
    removeLeftoverTemporaries();
    repairDamage();
}

} // namespace reedwise
