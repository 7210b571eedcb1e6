#pragma once

#include "async/shared_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QString>

namespace reedwise {

// Stores tone WAVs as files for the platform player: one private directory per
// instance ("reedwise-audio-…" in the temporary area), one file per tone key.
class WaveSources {
public:
    // baseDirectory: where the private directory is made; the system's temporary area by default.
    explicit WaveSources(QString baseDirectory = QDir::tempPath());
    WaveSources(const WaveSources&) = delete;
    WaveSources& operator=(const WaveSources&) = delete;

    // The path of key + ".wav", written with bytes unless the file exists.
    // Throws OperationError when the directory or the file cannot be made.
    QCoro::Task<QString> source(QString key, QByteArray bytes);
    // Deletes the directory with its files, if it was made.
    QCoro::Task<void> dispose();

    // The directory's path once it has been made, else empty.
    QString directoryPath() const;

private:
    QCoro::Task<QString> createDirectory();

    QString m_baseDirectory;
    SharedTask<QString> m_directory;
};

} // namespace reedwise
