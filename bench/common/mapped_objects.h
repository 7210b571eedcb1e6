#pragma once

#include <QFile>
#include <QSet>

// The shared objects this process has mapped, counted by path from /proc/self/maps.
inline int mappedSharedObjects() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.indexOf(".so", slash) >= 0) {
            paths.insert(line.mid(slash));
        }
    }
    return int(paths.size());
}
