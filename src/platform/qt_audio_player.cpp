#include "platform/qt_audio_player.h"

#include "platform/sound_server_devices.h"
#include "services/errors.h"
#include "services/temporary_folders.h"

#include <QAudioDevice>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSaveFile>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace reedwise {

namespace {

const QString noOutput = QStringLiteral("Нет устройства вывода звука.");
const QString disposedMessage = QStringLiteral("Проигрыватель звука уже закрыт.");

constexpr int headerSize = 44;

// The same WAV with silence appended; empty when the bytes are not a plain 44-byte-header WAV.
QByteArray withTrailingSilence(const QByteArray& wav, int milliseconds) {
    if (wav.size() < headerSize || !wav.startsWith("RIFF") || wav.mid(36, 4) != "data") {
        return {};
    }
    const auto rate = qFromLittleEndian<quint32>(wav.constData() + 24);
    const auto frameBytes = qFromLittleEndian<quint16>(wav.constData() + 32);
    const qsizetype padding = qsizetype(rate) * milliseconds / 1000 * frameBytes;
    QByteArray out = wav;
    out.append(padding, '\0');
    const auto dataBytes = quint32(out.size() - headerSize);
    qToLittleEndian<quint32>(dataBytes + 36, out.data() + 4);
    qToLittleEndian<quint32>(dataBytes, out.data() + 40);
    return out;
}

// False for a file too short for a WAV header, or whose plain header promises more
// sample bytes than the file holds.
bool holdsAllItsData(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = file.read(headerSize);
    if (header.size() < headerSize || !header.startsWith("RIFF") || header.mid(8, 4) != "WAVE") {
        return false;
    }
    if (header.mid(36, 4) == "data") {
        return qFromLittleEndian<quint32>(header.constData() + 40) <=
               quint64(file.size() - headerSize);
    }
    return true;
}

} // namespace

QtAudioPlayer::QtAudioPlayer() = default;

QtAudioPlayer::~QtAudioPlayer() = default;

QString QtAudioPlayer::onceSource(const QString& filePath) {
    // A folder removed meanwhile (by a cleaner of the temporary area) is made again.
    if (m_paddedFiles && m_paddedFiles->isValid() && !QFileInfo(m_paddedFiles->path()).isDir()) {
        m_paddedFiles.reset();
    }
    if (!m_paddedFiles) {
        m_paddedFiles = std::make_unique<QTemporaryDir>(
            TemporaryFolders::pattern(QDir::tempPath(), TemporaryFolders::playerPrefix));
    }
    if (!m_paddedFiles->isValid()) {
        return filePath;
    }
    const QString padded = m_paddedFiles->filePath(QFileInfo(filePath).fileName());
    if (QFileInfo::exists(padded)) {
        return padded;
    }
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly)) {
        return filePath;
    }
    const QByteArray bytes = withTrailingSilence(source.readAll(), trailingSilenceMs);
    QSaveFile out(padded);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.commit()) {
        return filePath;
    }
    return padded;
}

QSoundEffect& QtAudioPlayer::effectOn(const QAudioDevice& device) {
    if (!m_effect || m_effectDevice != device.id()) {
        m_effect = std::make_unique<QSoundEffect>(device);
        m_effectDevice = device.id();
    }
    return *m_effect;
}

QCoro::Task<void> QtAudioPlayer::setReleaseMode(ReleaseMode mode) {
    m_mode = mode;
    if (m_effect) {
        m_effect->setLoopCount(mode == ReleaseMode::loop ? QSoundEffect::Infinite : 1);
    }
    co_return;
}

QCoro::Task<void> QtAudioPlayer::play(const QString& filePath, double volume) {
    if (m_disposed) {
        throw OperationError(disposedMessage);
    }
    if (!QFileInfo(filePath).isFile()) {
        throw OperationError(QStringLiteral("Нет звукового файла «%1».").arg(filePath));
    }
    // Qt's decoder waits for ever on a WAV cut short, so such a file is refused here.
    if (!holdsAllItsData(filePath)) {
        throw OperationError(
            QStringLiteral("Звуковой файл «%1» повреждён.").arg(QFileInfo(filePath).fileName()));
    }
    // The effect follows the default output, and is never started on an output that has gone:
    // Qt would wait for ever for its stream. Without a device it would stay silent.
    const QAudioDevice device = co_await SoundServerDevices::currentDevice(QAudioDevice::Output);
    if (m_disposed) {
        throw OperationError(disposedMessage);
    }
    if (device.isNull()) {
        throw OperationError(noOutput);
    }
    QSoundEffect& sound = effectOn(device);
    sound.setLoopCount(m_mode == ReleaseMode::loop ? QSoundEffect::Infinite : 1);
    sound.setVolume(std::clamp(volume, 0.0, 1.0));
    const QUrl source =
        QUrl::fromLocalFile(m_mode == ReleaseMode::stop ? onceSource(filePath) : filePath);
    // Qt 6.4 restarts an effect whose source is unchanged without a sound: reload it.
    if (sound.source() == source) {
        sound.setSource(QUrl());
    }
    sound.setSource(source);

    const QDeadlineTimer deadline(startTimeout);
    while (sound.status() == QSoundEffect::Loading) {
        const auto changed = co_await qCoro(&sound, &QSoundEffect::statusChanged,
                                            std::chrono::milliseconds(deadline.remainingTime()));
        if (!changed) {
            throw OperationError(
                QStringLiteral("Звук «%1» не загрузился.").arg(QFileInfo(filePath).fileName()));
        }
    }
    if (sound.status() != QSoundEffect::Ready) {
        throw OperationError(
            QStringLiteral("Не удалось загрузить звук «%1».").arg(QFileInfo(filePath).fileName()));
    }
    sound.play();
    if (!sound.isPlaying()) {
        throw OperationError(QStringLiteral("Не удалось начать воспроизведение."));
    }
}

QCoro::Task<void> QtAudioPlayer::setVolume(double volume) {
    if (m_effect) {
        m_effect->setVolume(std::clamp(volume, 0.0, 1.0));
    }
    co_return;
}

QCoro::Task<void> QtAudioPlayer::stop() {
    if (m_effect) {
        m_effect->stop();
    }
    co_return;
}

bool QtAudioPlayer::isPlaying() const {
    return m_effect && m_effect->isPlaying();
}

QCoro::Task<void> QtAudioPlayer::dispose() {
    m_disposed = true;
    m_effect.reset();
    m_paddedFiles.reset();
    co_return;
}

} // namespace reedwise
