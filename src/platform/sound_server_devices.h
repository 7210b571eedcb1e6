#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <chrono>
#include <optional>

namespace reedwise {

// The sound server's devices as the server itself lists them at this moment. Qt's own list
// can be stale (after the server restarts it keeps devices that are gone), and Qt waits for
// ever on a stream to a device that no longer exists, so a device is checked here first.
struct SoundServerDevices {
    QByteArray defaultSink;
    QByteArray defaultSource;
    QList<QByteArray> sinks;
    QList<QByteArray> sources; // monitors of sinks left out, as in Qt's list

    // Asks the server on a connection of its own, giving up after `bound`. None when no
    // server answers in time. Blocks the calling thread: run it on a worker.
    static std::optional<SoundServerDevices> query(std::chrono::milliseconds bound);

    // How long a check may take before Qt's own view is used instead.
    static constexpr std::chrono::milliseconds checkBound{1500};

    // The device of `mode` to open now: Qt's device for the server's current default, or for
    // the first device the server still has; a null device when the server has none. The
    // check runs on a worker. Without an answer from the server, Qt's own default (Qt then
    // refuses to open it at once, as its connection has gone as well).
    static QCoro::Task<QAudioDevice> currentDevice(QAudioDevice::Mode mode);
};

} // namespace reedwise
