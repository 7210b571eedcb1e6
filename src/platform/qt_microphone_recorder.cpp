#include "platform/qt_microphone_recorder.h"

#include "platform/sound_server_devices.h"
#include "services/errors.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

const QString noDeviceMessage = QStringLiteral("Нет устройства ввода звука.");
const QString openFailedMessage = QStringLiteral("Не удалось открыть устройство ввода звука.");
const QString streamFailedMessage = QStringLiteral("Поток звука с микрофона прервался.");
const QString releasedMessage = QStringLiteral("Микрофон уже освобождён.");

double sampleValue(const char* p, QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8:
        return (int(static_cast<unsigned char>(*p)) - 128) / 128.0;
    case QAudioFormat::Int16:
        return qFromLittleEndian<qint16>(p) / 32768.0;
    case QAudioFormat::Int32:
        return qFromLittleEndian<qint32>(p) / 2147483648.0;
    case QAudioFormat::Float:
        return double(qFromLittleEndian<float>(p));
    default:
        return 0.0;
    }
}

} // namespace

QtMicrophoneRecorder::QtMicrophoneRecorder(QObject* parent)
    : MicrophoneRecorder(parent) {
    connect(&m_devices, &QMediaDevices::audioInputsChanged, this, [this] {
        if (m_source)
            deviceStillPresent();
    });
}

QtMicrophoneRecorder::~QtMicrophoneRecorder() {
    closeSource(false);
}

QCoro::Task<bool> QtMicrophoneRecorder::hasPermission() {
    // Desktop Linux and Windows have no microphone permission model, so access is granted.
    // On macOS the sandbox's check plugs in here: ask AVCaptureDevice for the audio
    // authorization status (requestAccessForMediaType: when not determined) and answer
    // with its result.
    co_return true;
}

QCoro::Task<void> QtMicrophoneRecorder::setConfigurationCallback(ConfigurationCallback callback) {
    m_configurationCallback = std::move(callback);
    if (m_source)
        reportConfiguration();
    co_return;
}

QAudioFormat QtMicrophoneRecorder::chooseFormat(const QAudioDevice& device, int sampleRate) {
    QAudioFormat wanted;
    wanted.setSampleRate(sampleRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted))
        return wanted;

    QAudioFormat nearest;
    nearest.setSampleRate(
        std::clamp(sampleRate, device.minimumSampleRate(),
                   std::max(device.minimumSampleRate(), device.maximumSampleRate())));
    nearest.setChannelCount(
        std::clamp(1, device.minimumChannelCount(),
                   std::max(device.minimumChannelCount(), device.maximumChannelCount())));
    const QList<QAudioFormat::SampleFormat> offered = device.supportedSampleFormats();
    QAudioFormat::SampleFormat sampleFormat = device.preferredFormat().sampleFormat();
    for (const auto candidate :
         {QAudioFormat::Int16, QAudioFormat::Int32, QAudioFormat::Float, QAudioFormat::UInt8}) {
        if (offered.contains(candidate)) {
            sampleFormat = candidate;
            break;
        }
    }
    nearest.setSampleFormat(sampleFormat);
    if (device.isFormatSupported(nearest))
        return nearest;
    return device.preferredFormat();
}

QByteArray QtMicrophoneRecorder::toMonoInt16(const QByteArray& data, const QAudioFormat& format) {
    const int channels = format.channelCount();
    const int bytesPerSample = format.bytesPerSample();
    if (channels <= 0 || bytesPerSample <= 0)
        return {};
    if (channels == 1 && format.sampleFormat() == QAudioFormat::Int16)
        return data.left(data.size() - data.size() % 2);

    const qsizetype frameBytes = qsizetype(channels) * bytesPerSample;
    const qsizetype frames = data.size() / frameBytes;
    QByteArray out(frames * 2, Qt::Uninitialized);
    const char* p = data.constData();
    for (qsizetype i = 0; i < frames; ++i) {
        double sum = 0;
        for (int ch = 0; ch < channels; ++ch, p += bytesPerSample)
            sum += sampleValue(p, format.sampleFormat());
        const double mono = std::clamp(sum / channels, -1.0, 1.0);
        const auto value = qint16(std::clamp(std::lround(mono * 32768.0), -32768L, 32767L));
        qToLittleEndian(value, out.data() + 2 * i);
    }
    return out;
}

QCoro::Task<void> QtMicrophoneRecorder::startStream(MicrophoneConfiguration configuration) {
    if (m_released)
        throw OperationError(releasedMessage);
    closeSource();
    const int generation = ++m_startGeneration;
    // Qt would wait for ever on a source the server no longer has.
    const QAudioDevice device = co_await SoundServerDevices::currentDevice(QAudioDevice::Input);
    if (m_released)
        throw OperationError(releasedMessage);
    if (generation != m_startGeneration)
        co_return;
    m_configuration = configuration;
    m_device = device;
    if (m_device.isNull())
        throw OperationError(noDeviceMessage);
    m_format = chooseFormat(m_device, configuration.sampleRate);
    if (!m_format.isValid())
        throw OperationError(openFailedMessage);

    m_source = std::make_unique<QAudioSource>(m_device, m_format);
    // The stream buffer size counts 16-bit mono bytes. Qt delivers one buffer per read, so
    // ask for an eighth of it (about 11 ms): smaller chunks complete a frame sooner after the
    // sound.
    const qsizetype bufferFrames = std::max(64, configuration.streamBufferSize / 2 / 8);
    m_source->setBufferSize(bufferFrames * m_format.bytesPerFrame());
    connect(m_source.get(), &QAudioSource::stateChanged, this,
            &QtMicrophoneRecorder::handleStateChange);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        closeSource();
        throw OperationError(openFailedMessage);
    }
    connect(m_io.data(), &QIODevice::readyRead, this, &QtMicrophoneRecorder::readAvailable);
    reportConfiguration();
    co_return;
}

void QtMicrophoneRecorder::reportConfiguration() {
    if (!m_configurationCallback)
        return;
    MicrophoneConfiguration inEffect = m_configuration;
    inEffect.sampleRate = m_format.sampleRate();
    inEffect.channels = 1; // after the conversion
    m_configurationCallback(inEffect);
}

void QtMicrophoneRecorder::readAvailable() {
    if (!m_io)
        return;
    // Qt 6.4 does not report PulseAudio's removed sources through audioInputsChanged, and
    // the server moves the stream to another source; so check with every chunk.
    if (!deviceStillPresent())
        return;
    QByteArray data = m_partialFrame + m_io->readAll();
    const int frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0)
        return;
    const qsizetype whole = data.size() - data.size() % frameBytes;
    m_partialFrame = data.mid(whole);
    data.truncate(whole);
    if (!data.isEmpty())
        emit pcmReceived(toMonoInt16(data, m_format));
}

void QtMicrophoneRecorder::handleStateChange(QAudio::State state) {
    if (!m_source || state != QAudio::StoppedState)
        return;
    if (m_source->error() != QAudio::NoError) {
        closeSource();
        emit streamFailed(streamFailedMessage);
    }
}

bool QtMicrophoneRecorder::deviceStillPresent() {
    if (QMediaDevices::audioInputs().contains(m_device))
        return true;
    // The device went away: end the stream cleanly.
    closeSource();
    emit streamEnded();
    return false;
}

void QtMicrophoneRecorder::closeSource(bool deferDelete) {
    if (!m_source)
        return;
    auto source = std::move(m_source);
    m_source.reset();
    disconnect(source.get(), nullptr, this, nullptr);
    if (m_io)
        disconnect(m_io, nullptr, this, nullptr);
    m_io = nullptr;
    m_partialFrame.clear();
    source->stop();
    // Closing may happen inside one of the source's own signals; delete it afterwards.
    if (deferDelete)
        source.release()->deleteLater();
}

QCoro::Task<void> QtMicrophoneRecorder::stop() {
    ++m_startGeneration;
    closeSource();
    co_return;
}

QCoro::Task<void> QtMicrophoneRecorder::release() {
    ++m_startGeneration;
    closeSource();
    m_configurationCallback = {};
    m_released = true;
    co_return;
}

} // namespace reedwise
