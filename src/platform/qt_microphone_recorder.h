#pragma once

#include "services/microphone_recorder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QPointer>

#include <memory>

namespace reedwise {

// The microphone on QAudioSource: the default input device at 24000 Hz mono Int16, or the
// nearest format it supports, converted to mono signed 16-bit. The rate in effect goes to
// the configuration callback.
class QtMicrophoneRecorder final : public MicrophoneRecorder {
    Q_OBJECT
public:
    explicit QtMicrophoneRecorder(QObject* parent = nullptr);
    ~QtMicrophoneRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> setConfigurationCallback(ConfigurationCallback callback) override;
    QCoro::Task<void> startStream(MicrophoneConfiguration configuration) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> release() override;

    // The format asked of the device for a wanted rate: the wanted one when supported,
    // else the nearest rate, channel count and sample format the device offers.
    static QAudioFormat chooseFormat(const QAudioDevice& device, int sampleRate);
    // Whole frames of `format` as mono signed 16-bit little-endian (channels averaged).
    static QByteArray toMonoInt16(const QByteArray& data, const QAudioFormat& format);

private:
    void readAvailable();
    void handleStateChange(QAudio::State state);
    // Ends the stream when the device has gone; false then.
    bool deviceStillPresent();
    void reportConfiguration();
    void closeSource(bool deferDelete = true);

    ConfigurationCallback m_configurationCallback;
    MicrophoneConfiguration m_configuration;
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    // Qt deletes the device itself when the sound server goes away, before it reports the
    // stopped state.
    QPointer<QIODevice> m_io;
    QByteArray m_partialFrame; // bytes of a device frame split across reads
    QMediaDevices m_devices;
    bool m_released = false;
    int m_startGeneration = 0; // a stop or a later start overtakes a start still checking
};

} // namespace reedwise
