#include "platform/qt_audio_player.h"

#include "music/errors.h"

#include <QAudioDevice>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>

#include <algorithm>

namespace reedwise {

namespace {

const QString noOutput = QStringLiteral("Нет устройства вывода звука.");

} // namespace

QtAudioPlayer::QtAudioPlayer() = default;

QtAudioPlayer::~QtAudioPlayer() = default;

QSoundEffect& QtAudioPlayer::effect() {
    if (m_disposed) {
        throw OperationError(QStringLiteral("Проигрыватель звука уже закрыт."));
    }
    if (!m_effect) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            throw OperationError(noOutput);
        }
        m_effect = std::make_unique<QSoundEffect>(device);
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
    // Without a device the effect would accept the note and stay silent.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        throw OperationError(noOutput);
    }
    if (!QFileInfo(filePath).isFile()) {
        throw OperationError(QStringLiteral("Нет звукового файла «%1».").arg(filePath));
    }
    QSoundEffect& sound = effect();
    sound.setLoopCount(m_mode == ReleaseMode::loop ? QSoundEffect::Infinite : 1);
    sound.setVolume(std::clamp(volume, 0.0, 1.0));
    sound.setSource(QUrl::fromLocalFile(filePath));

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
    co_return;
}

} // namespace reedwise
