#pragma once

#include <QFile>
#include <QSet>

// The shared objects this process has mapped, counted by path from /proc/self/maps. Read a line
// at a time into a fixed buffer: reading the whole file would grow a buffer on the heap of the
// very process whose peak memory is being measured.
inline int mappedSharedObjects() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QSet<QByteArray> paths;
    char buffer[4096];
    for (qint64 length; (length = maps.readLine(buffer, sizeof buffer)) > 0;) {
        const QByteArrayView line(buffer, length);
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0) {
            paths.insert(line.sliced(slash).trimmed().toByteArray());
        }
    }
    return int(paths.size());
}
