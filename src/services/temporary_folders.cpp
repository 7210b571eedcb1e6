#include "services/temporary_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace reedwise {

const QString TemporaryFolders::audioPrefix = QStringLiteral("reedwise-audio-");
const QString TemporaryFolders::playerPrefix = QStringLiteral("reedwise-player-");

QString TemporaryFolders::pattern(const QString& base, const QString& prefix) {
    return base + QLatin1Char('/') + prefix + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral("-XXXXXX");
}

void TemporaryFolders::removeAbandoned(const QString& base, const QStringList& prefixes) {
    QDir directory(base);
    QStringList filters;
    for (const QString& prefix : prefixes)
        filters.append(prefix + QStringLiteral("*"));
    for (const QFileInfo& entry :
         directory.entryInfoList(filters, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        if (entry.ownerId() != ::getuid())
            continue;
        QString rest = entry.fileName();
        for (const QString& prefix : prefixes) {
            if (rest.startsWith(prefix)) {
                rest = rest.mid(prefix.size());
                break;
            }
        }
        bool numeric = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (!numeric || pid <= 0 || rest.count(QLatin1Char('-')) != 1)
            continue;
        const bool runs = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
        if (!runs)
            QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace reedwise
