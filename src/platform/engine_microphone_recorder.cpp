#include "platform/engine_microphone_recorder.h"

#include "platform/audio_engine.h"
#include "services/errors.h"

#include <QPointer>

namespace reedwise {

namespace {

const QString streamFailedMessage = QStringLiteral("The microphone's sound stream broke off.");
const QString releasedMessage = QStringLiteral("The microphone is already released.");

} // namespace

EngineMicrophoneRecorder::EngineMicrophoneRecorder(std::shared_ptr<AudioEngine> engine,
                                                   QObject* parent)
    : MicrophoneRecorder(parent)
    , m_engine(std::move(engine)) {}

EngineMicrophoneRecorder::~EngineMicrophoneRecorder() {
    // Also a start still opening: no callback of the engine may reach this recorder after it.
    m_capturing = false;
    m_engine->closeCapture();
}

QCoro::Task<bool> EngineMicrophoneRecorder::hasPermission() {
    // The sound server lets every program of the user record, so there is no refusal to
    // report; a missing microphone fails the stream's start, with its own message. On macOS the
    // sandbox's check plugs in here: ask AVCaptureDevice for the audio authorization status
    // (requestAccessForMediaType: when not determined) and answer with its result.
    co_return true;
}

QCoro::Task<void>
EngineMicrophoneRecorder::setConfigurationCallback(ConfigurationCallback callback) {
    m_configurationCallback = std::move(callback);
    if (m_capturing) {
        reportConfiguration();
    }
    co_return;
}

QCoro::Task<void> EngineMicrophoneRecorder::startStream(MicrophoneConfiguration configuration) {
    if (m_released) {
        throw OperationError(releasedMessage);
    }
    closeCapture();
    const int generation = ++m_generation;
    QPointer<EngineMicrophoneRecorder> self(this);
    // The engine calls these on its loop thread; each hop to the UI thread is dropped once
    // this recorder has gone or a stop or newer start has overtaken this capture.
    AudioEngine::CaptureSink sink;
    sink.data = [self, generation](QByteArray chunk) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, chunk = std::move(chunk)] {
                if (self && self->m_generation == generation && self->m_capturing) {
                    emit self->pcmReceived(chunk);
                }
            },
            Qt::QueuedConnection);
    };
    sink.ended = [self, generation](bool serverGone) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, serverGone] {
                if (!self || self->m_generation != generation || !self->m_capturing) {
                    return;
                }
                self->m_capturing = false;
                if (serverGone) {
                    emit self->streamFailed(streamFailedMessage);
                } else {
                    emit self->streamEnded();
                }
            },
            Qt::QueuedConnection);
    };
    int rate = 0;
    bool overtaken = false;
    try {
        rate = co_await m_engine->openCapture(configuration.sampleRate, std::move(sink));
    } catch (const OperationError&) {
        if (!self || generation == m_generation) {
            throw;
        }
        overtaken = true;
    }
    if (overtaken) {
        co_return; // a stop or a newer start: not a failure of this one
    }
    if (!self || m_released) {
        throw OperationError(releasedMessage);
    }
    if (generation != m_generation) {
        co_return; // overtaken: the newer request has closed this capture
    }
    m_configuration = configuration;
    m_configuration.sampleRate = rate;
    m_capturing = true;
    reportConfiguration();
}

void EngineMicrophoneRecorder::reportConfiguration() {
    if (m_configurationCallback) {
        MicrophoneConfiguration inEffect = m_configuration;
        inEffect.channels = 1;
        m_configurationCallback(inEffect);
    }
}

void EngineMicrophoneRecorder::closeCapture() {
    if (m_capturing) {
        m_capturing = false;
        m_engine->closeCapture();
    }
}

QCoro::Task<void> EngineMicrophoneRecorder::stop() {
    ++m_generation;
    closeCapture();
    m_engine->closeCapture(); // also a start still searching for its device
    co_return;
}

QCoro::Task<void> EngineMicrophoneRecorder::release() {
    ++m_generation;
    closeCapture();
    m_configurationCallback = {};
    m_released = true;
    co_return;
}

} // namespace reedwise
