#include "audio/wave_sources_native.h"

#include "music/errors.h"
#include "services/temporary_folders.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace reedwise {

WaveSources::WaveSources(QString baseDirectory)
    : m_baseDirectory(std::move(baseDirectory)) {}

QCoro::Task<QString> WaveSources::createDirectory() {
    QTemporaryDir directory(
        TemporaryFolders::pattern(m_baseDirectory, TemporaryFolders::audioPrefix));
    if (!directory.isValid()) {
        throw OperationError(
            QStringLiteral("Could not create a temporary sound folder in \"%1\": %2.")
                .arg(m_baseDirectory, directory.errorString()));
    }
    // Deleted by dispose only.
    directory.setAutoRemove(false);
    co_return directory.path();
}

QCoro::Task<QString> WaveSources::source(QString key, QByteArray bytes) {
    if (!m_directory.isValid()) {
        m_directory = SharedTask<QString>(createDirectory());
    }
    const SharedTask<QString> pending = m_directory;
    QString directory;
    try {
        directory = co_await pending;
    } catch (...) {
        // Not kept: the next tone tries again (the temporary area may have recovered).
        if (m_directory == pending) {
            m_directory = {};
        }
        throw;
    }

    // Removed meanwhile (by a cleaner of the temporary area): a new one is made. Not the same
    // name again: someone else may have taken it in the shared temporary area.
    if (!QFileInfo(directory).isDir()) {
        if (m_directory == pending) {
            m_directory = {};
        }
        co_return co_await source(std::move(key), std::move(bytes));
    }
    const QString path = directory + QLatin1Char('/') + key + QStringLiteral(".wav");
    // A tone's bytes depend only on its key, so an existing file is reused as it is.
    if (!QFileInfo::exists(path)) {
        // Written whole or not at all: a half-written file would be reused for the rest of the run.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw OperationError(QStringLiteral("Could not write the sound file \"%1\": %2.")
                                     .arg(path, file.errorString()));
        }
    }
    co_return path;
}

QCoro::Task<void> WaveSources::dispose() {
    if (!m_directory.isValid()) {
        co_return;
    }
    const SharedTask<QString> pending = std::exchange(m_directory, {});
    QString directory;
    try {
        directory = co_await pending;
    } catch (...) {
        co_return; // never made: nothing to delete
    }
    QDir(directory).removeRecursively();
}

QString WaveSources::directoryPath() const {
    const QString* path = m_directory.result();
    return path ? *path : QString();
}

} // namespace reedwise
