#include "platform/qt_settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

namespace reedwise {

namespace {

bool processRuns(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QHash<QString, QVariant> readAll(QSettings& settings) {
    QHash<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

} // namespace

QtSettingsFile::QtSettingsFile(QString path)
    : m_path(std::move(path)) {}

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
    static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir directory = file.dir();
    for (const QString& name : directory.entryList({file.fileName() + QStringLiteral(".*")},
                                                   QDir::Files | QDir::Hidden)) {
        if (temporary.match(name.mid(file.fileName().size())).hasMatch())
            QFile::remove(directory.filePath(name));
    }
}

QHash<QString, QVariant> QtSettingsFile::valuesLineByLine() const {
    QHash<QString, QVariant> values;
    QFile file(m_path);
    QTemporaryDir scratch;
    if (!scratch.isValid() || !file.open(QIODevice::ReadOnly))
        return values;
    QByteArray section;
    int index = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line;
            continue;
        }
        if (line.isEmpty() || line.startsWith(';') || !line.contains('='))
            continue;
        const QString single = scratch.filePath(QString::number(index++));
        QFile out(single);
        if (!out.open(QIODevice::WriteOnly))
            return values;
        out.write(section + '\n' + line + '\n');
        out.close();
        QSettings alone(single, QSettings::IniFormat);
        if (alone.status() != QSettings::NoError)
            continue;
        const QHash<QString, QVariant> own = readAll(alone);
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            values.insert(it.key(), it.value());
    }
    return values;
}

bool QtSettingsFile::repairDamage() const {
    if (!QFileInfo(m_path).isFile())
        return true;
    QHash<QString, QVariant> recovered;
    bool damaged = false;
    {
        QSettings whole(m_path, QSettings::IniFormat);
        recovered = readAll(whole);
        damaged = whole.status() == QSettings::FormatError;
    }
    const QHash<QString, QVariant> ownLines = valuesLineByLine();
    for (auto it = ownLines.cbegin(); it != ownLines.cend(); ++it) {
        const auto read = recovered.constFind(it.key());
        if (read == recovered.cend() || read.value() != it.value()) {
            damaged = true;
            recovered.insert(it.key(), it.value());
        }
    }
    if (!damaged)
        return true;

    // Set aside for inspection before anything rewrites it.
    QFile::remove(damagedCopyPath());
    if (!QFile::rename(m_path, damagedCopyPath()))
        return false;
    QSettings clean(m_path, QSettings::IniFormat);
    for (auto it = recovered.cbegin(); it != recovered.cend(); ++it)
        clean.setValue(it.key(), it.value());
    clean.sync();
    return true;
}

void QtSettingsFile::prepare() const {
    removeStaleLock();
    removeLeftoverTemporaries();
    repairDamage();
}

} // namespace reedwise
