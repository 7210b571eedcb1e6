#include "services/temporary_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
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
    // The prefixes are checked by hand: a name filter would bring the regular-expression
    // engine into every start.
    QDirIterator entries(base, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        const auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                                         [&name](const QString& p) { return name.startsWith(p); });
        if (prefix == prefixes.end() || entries.fileInfo().ownerId() != ::getuid())
            continue;
        const QString rest = name.mid(prefix->size());
        bool numeric = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (!numeric || pid <= 0 || rest.count(QLatin1Char('-')) != 1)
            continue;
        const bool runs = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
        if (!runs)
            QDir(entries.filePath()).removeRecursively();
    }
}

} // namespace reedwise
