#pragma once

#include <QString>
#include <QStringList>

namespace reedwise {

// Names of the per-run folders in the temporary area: a prefix, the owner's process id and a
// unique suffix ("reedwise-audio-4242-AbC123"), so that a later run can tell the folders of a
// run that was killed from those of one that still runs.
class TemporaryFolders {
public:
    static const QString audioPrefix;  // "reedwise-audio-"
    static const QString playerPrefix; // "reedwise-player-"

    // A QTemporaryDir template inside base for this process.
    static QString pattern(const QString& base, const QString& prefix);
    // Removes the folders in base named by one of the prefixes whose owner no longer runs;
    // folders of running processes, and names without a process id, are left alone.
    static void removeAbandoned(const QString& base,
                                const QStringList& prefixes = {audioPrefix, playerPrefix});
};

} // namespace reedwise
