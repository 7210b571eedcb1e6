#pragma once

#include "platform/voice_mixer.h"
#include "services/audio_player.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace reedwise {

// The program's one connection to the sound server (PulseAudio, through libpulse's threaded
// main loop, whose thread is the engine's real-time writer). It keeps one output stream open
// from the first sound on and mixes every note into it itself (VoiceMixer), so notes start,
// fade and hand over on the stream's own sample clock; the microphone is a record stream on
// the same connection. Device changes come as server events: the streams follow the default
// devices, and a stream whose device went away is opened again on the new default.
//
// The engine is made and used on the UI thread; its loop thread only runs libpulse's
// callbacks. Both meet under the loop's lock, held for microseconds.
class AudioEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int outputRate = 32000;
    // Opening never waits longer than this, so a dead or frozen server cannot hang a note.
    static constexpr std::chrono::milliseconds openTimeout{3000};
    // What the output keeps queued, and the refill step of the writer. A change made "now"
    // rewrites the queue from the server's read position, so the queue adds no latency.
    static constexpr std::chrono::milliseconds queueTarget{40};
    static constexpr std::chrono::milliseconds refillStep{5};
    // The microphone's pieces for the UI thread: small, so that a frame for the detector is
    // complete soon after its last sound.
    static constexpr std::chrono::milliseconds captureStep{5};

    AudioEngine();
    // Closes the streams and the connection and joins the loop thread.
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Connects and opens the output stream when they are not open. Throws OperationError
    // when there is no server or no output device.
    QCoro::Task<void> openOutput();

    // Runs `change` on the mixer with "now", the first frame that the server has not read
    // yet; `change` returns the first frame it alters. What was queued from there on is mixed
    // again and written over in place, so a change for now is heard at once and the frames of
    // the clock stay where they were. Also without an open stream (the clock then stands still).
    void changeNow(const std::function<SampleTime(VoiceMixer&, SampleTime now)>& change);
    // Reads the mixer at "now".
    void inspect(const std::function<void(const VoiceMixer&, SampleTime now)>& look) const;
    // About how long until `frame` is heard at the device (negative once it has been).
    std::chrono::microseconds timeUntil(SampleTime frame) const;
    // The server's underflow reports for the output since it was first opened.
    quint64 underruns() const { return m_underruns.load(); }

    // Called on the loop thread: the captured bytes, and the end of the capture (serverGone
    // true when the connection failed, false when the device went away).
    struct CaptureSink {
        std::function<void(QByteArray)> data;
        std::function<void(bool serverGone)> ended;
    };
    // Opens the default microphone (never a monitor of an output) as mono signed 16-bit at
    // `rate`, replacing any capture; returns the rate in effect. Throws OperationError: with
    // noInputMessage when there is no microphone, openInputFailedMessage otherwise.
    QCoro::Task<int> openCapture(int rate, CaptureSink sink);
    // Ends the capture; no callback of it runs afterwards.
    void closeCapture();

    static const QString noServerMessage;
    static const QString noOutputMessage;
    static const QString noInputMessage;
    static const QString openInputFailedMessage;

signals:
    // A stream or the connection changed state (emitted on the UI thread).
    void stateChanged();

private:
    enum class StreamState { none, opening, ready, failed, noDevice };
    class Lock;

    // Starts the loop thread on first use (UI thread, unlocked).
    bool ensureLoop();
    // The rest run with the loop locked.
    // Whether the connection is ready; opens a new one when it has failed, once for each
    // caller (`tried`), and throws OperationError(failure) when that one failed too.
    bool connectedLocked(bool& tried, const QString& failure);
    void newContextLocked();
    void dropContextLocked();
    void openOutputLocked();
    void dropOutputLocked();
    void dropCaptureLocked();
    void findCaptureDeviceLocked();
    void openCaptureLocked(const QByteArray& source);
    void writeLocked(std::size_t bytes);
    void rewriteLocked(SampleTime from);
    SampleTime readPositionLocked() const;
    void anchorLocked();
    void followDefaultsLocked();
    // Starts the output, opened paused, at its first note.
    void resumeLocked();
    void raisePriorityLocked();
    void notify();

    static void onContextState(pa_context* context, void* self);
    static void onServerEvent(pa_context* context, int type, unsigned index, void* self);
    static void onOutputState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    static void onTiming(pa_stream* stream, void* self);
    static void onCaptureState(pa_stream* stream, void* self);
    static void onCaptureMoved(pa_stream* stream, void* self);
    static void onReadable(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_output = nullptr;
    StreamState m_outputState = StreamState::none;
    bool m_reopenOutput = false; // open the output again after its device went away
    VoiceMixer m_mixer;
    SampleTime m_written = 0; // frames mixed and written so far
    // The frame the server was reading at a moment of the monotonic clock (µs).
    struct Anchor {
        SampleTime frame = 0;
        qint64 usec = 0;
        bool valid = false;
        bool running = false;
    } m_anchor;
    qint64 m_sinkLatencyUsec = 0;
    bool m_timingPending = false;
    bool m_wroteOnce = false;
    bool m_raised = false;     // the loop thread's priority, once
    SampleTime m_openedAt = 0; // m_written when the stream became ready
    bool m_paused = false;     // until the first note
    std::atomic<quint64> m_underruns{0};

    pa_stream* m_capture = nullptr;
    StreamState m_captureState = StreamState::none;
    int m_captureRate = 0;
    CaptureSink m_captureSink;
    QByteArray m_captured;    // read, not yet handed over
    int m_captureRequest = 0; // a newer open or a close overtakes a device search
};

} // namespace reedwise
