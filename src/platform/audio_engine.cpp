/*
 * Plays mixed voices and records a microphone through a PulseAudio server, over one connection run
 * by a threaded main loop. The library's callbacks run on the loop thread with its lock held;
 * other threads take that lock through Lock, and methods ending in Locked expect it to be held.
 * openOutput and openCapture are coroutines that look at the shared state under the lock, start
 * what is missing, and wait for stateChanged between looks. Once the output is open, the server's
 * requests drive writeLocked, which renders from the mixer along a running frame count, while
 * changeNow renders again what is queued but not yet played. Captured samples leave through the
 * sink given to openCapture, on the loop thread.
 */
#include "platform/audio_engine.h"

#include "services/errors.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <utility>
#include <vector>

namespace reedwise {

const QString AudioEngine::noServerMessage = QStringLiteral("No connection to the sound server.");
const QString AudioEngine::noOutputMessage = QStringLiteral("No audio output device.");
const QString AudioEngine::noInputMessage = QStringLiteral("No audio input device.");
const QString AudioEngine::openInputFailedMessage =
    QStringLiteral("Could not open the audio input device.");

namespace {

// Output is mono float, so one frame is one sample. Capture uses 16-bit samples and passes 2 to
// bytesOf instead.
constexpr int frameBytes = int(sizeof(float));

// Rounds down to whole frames before multiplying by their size, so a frame is never split: 25 ms
// at 44100 Hz with 2 bytes a frame is 1102 frames, or 2204 bytes.
uint32_t bytesOf(std::chrono::milliseconds span, int rate, int bytesPerFrame) {
    return uint32_t(span.count() * rate / 1000 * bytesPerFrame);
}

// Silences every callback of the stream, then lets it go.
void closeStream(pa_stream*& stream) {
    // The callbacks go first because disconnecting changes the stream's state; onOutputState or
    // onCaptureState would otherwise still be called for a stream the engine has given up.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    // The parameter is a reference to the engine's own member, so m_output or m_capture is null
    // from here on, which is how the other methods know that there is no stream.
    stream = nullptr;
}

// Giving up the reference does not cancel the request; its callback still runs. The library
// returns null when a request could not be sent.
void release(pa_operation* operation) {
    if (operation) {
        pa_operation_unref(operation);
    }
}

// Resumes the awaiting coroutine on the engine's next state change or after `timeout`,
// whichever comes first, always from a turn of the event loop of its own. (QCoro's signal
// awaiter with a timeout runs a second queued emission on itself after it has gone.)
class NextChange {
public:
    NextChange(AudioEngine* engine, std::chrono::milliseconds timeout)
        : m_wait(std::make_unique<Wait>()) {
        m_wait->engine = engine;
        m_wait->timeout = timeout;
    }

    // Suspends every time, so the thread gets back to its event loop, where the queued
    // stateChanged can be delivered.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        Wait* wait = m_wait.get();
        wait->awaiting = awaiting;
        // A change made after the caller released the lock is not missed: notify() queues the
        // signal to the engine's thread, where it waits until this function has returned to the
        // event loop. This needs the coroutine to run on that thread.
        wait->connection = QObject::connect(wait->engine, &AudioEngine::stateChanged, wait->engine,
                                            [wait] { wait->finish(); });
        wait->timer.setSingleShot(true);
        QObject::connect(&wait->timer, &QTimer::timeout, wait->engine, [wait] { wait->finish(); });
        wait->timer.start(wait->timeout);
    }
    void await_resume() const noexcept {}

private:
    // Kept on the heap so that the lambdas can hold its address, wherever the NextChange itself is
    // placed.
    struct Wait {
        AudioEngine* engine = nullptr;
        std::chrono::milliseconds timeout{0};
        QMetaObject::Connection connection;
        QTimer timer;
        std::coroutine_handle<> awaiting;
        // The signal and the timeout can both arrive; the first one sets this, so the coroutine is
        // resumed once. A second resume could touch a frame that has already gone.
        bool done = false;

        // When the coroutine is destroyed while it waits, the connection must end with it, or the
        // lambda would keep a dangling pointer. The timer's connection goes with the timer.
        ~Wait() { QObject::disconnect(connection); }
        void finish() {
            if (done) {
                return;
            }
            done = true;
            QObject::disconnect(connection);
            timer.stop();
            // Resuming ends the await and destroys this Wait, so it must not happen inside the
            // signal or timer call being served. The queued call carries a copy of the handle and
            // nothing of the Wait.
            QMetaObject::invokeMethod(
                engine, [resume = awaiting] { resume.resume(); }, Qt::QueuedConnection);
        }
    };
    std::unique_ptr<Wait> m_wait;
};

} // namespace

// Holds the loop's lock for one scope. With no loop yet it does nothing, so changeNow, inspect and
// timeUntil also work before anything has been opened. It is not for PulseAudio callbacks, which
// already run with the lock held.
class AudioEngine::Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop)
        : m_loop(loop) {
        if (m_loop) {
            pa_threaded_mainloop_lock(m_loop);
        }
    }
    ~Lock() {
        if (m_loop) {
            pa_threaded_mainloop_unlock(m_loop);
        }
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() {
    if (!m_loop) {
        return;
    }
    {
        // The streams go before the context they belong to, and all of it happens under the lock
        // because the loop thread is still running.
        Lock lock(m_loop);
        dropCaptureLocked();
        dropOutputLocked();
        dropContextLocked();
    }
    // Needs the lock released, hence the inner scope above: stopping waits for the loop thread,
    // which could not finish while this thread held the lock.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Queued, so that a call on the loop thread emits the signal in the engine's own thread. By the
// time it arrives the state may have moved on, so listeners read the state again instead of
// inferring it from the signal.
void AudioEngine::notify() {
    QMetaObject::invokeMethod(this, &AudioEngine::stateChanged, Qt::QueuedConnection);
}

// Starts the loop thread on first need and keeps it until the destructor. After a failure m_loop
// is null again, so a later call makes a new attempt.
bool AudioEngine::ensureLoop() {
    if (m_loop) {
        return true;
    }
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        return false;
    }
    pa_threaded_mainloop_set_name(m_loop, "reedwise-audio");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    return true;
}

// Only begins to connect; the outcome arrives in onContextState. A context that has failed cannot
// be connected again, so every attempt makes a new one.
void AudioEngine::newContextLocked() {
    dropContextLocked();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Reedwise");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "io.github.reedwise.Reedwise");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "io.github.reedwise.Reedwise");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Reedwise", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        notify(); // the waiting caller finds no connection and gives up
        return;
    }
    // Both callbacks are set before connecting, so no change of state goes unseen.
    pa_context_set_state_callback(m_context, &AudioEngine::onContextState, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self) {
            onServerEvent(c, int(type), index, self);
        },
        this);
    // With NOAUTOSPAWN the attempt fails when no server is running, instead of starting one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The state is FAILED now; openOutput and openCapture read it.
        notify();
    }
}

void AudioEngine::dropContextLocked() {
    if (!m_context) {
        return;
    }
    // Disconnecting ends the context at once. With the callbacks still set, onContextState would
    // take the engine's own disconnect for a lost server.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void AudioEngine::onContextState(pa_context* context, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        // A subscription belongs to one connection, so each new context has to ask again once it
        // is ready.
        release(pa_context_subscribe(context,
                                     pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER |
                                                            PA_SUBSCRIPTION_MASK_SINK |
                                                            PA_SUBSCRIPTION_MASK_SOURCE),
                                     nullptr, nullptr));
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        // The server has gone: so have the streams.
        engine->dropOutputLocked();
        // Set after the drop, which leaves none behind. A waiting openOutput then sees that its
        // stream is gone and does not go on waiting for it.
        engine->m_outputState = StreamState::failed;
        if (engine->m_capture) {
            // Copied so that the callback object stays alive through the call. true tells the
            // receiver that the server was lost, false that only the microphone was.
            const CaptureSink sink = engine->m_captureSink;
            engine->dropCaptureLocked();
            engine->m_captureState = StreamState::failed;
            if (sink.ended) {
                sink.ended(true);
            }
        }
    }
    engine->notify();
}

void AudioEngine::onServerEvent(pa_context*, int type, unsigned, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    // The type packs the facility and the kind of change into one number; the mask keeps the
    // facility alone.
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        engine->followDefaultsLocked();
    }
}

// Moves the open streams to the server's new default devices. The answer comes later, on the loop
// thread, so the callbacks look at the streams anew instead of relying on what was open when the
// question was sent.
void AudioEngine::followDefaultsLocked() {
    if (!m_context) {
        return;
    }
    release(pa_context_get_server_info(
        m_context,
        [](pa_context* context, const pa_server_info* info, void* self) {
            auto* engine = static_cast<AudioEngine*>(self);
            if (!info) {
                return;
            }
            if (engine->m_output && engine->m_outputState == StreamState::ready &&
                info->default_sink_name) {
                const char* current = pa_stream_get_device_name(engine->m_output);
                // Server events also come for changes that leave the default device alone, so a
                // stream that is already there is not moved.
                if (!current || qstrcmp(current, info->default_sink_name) != 0) {
                    release(pa_context_move_sink_input_by_name(
                        context, pa_stream_get_index(engine->m_output), info->default_sink_name,
                        nullptr, nullptr));
                }
            }
            if (engine->m_capture && engine->m_captureState == StreamState::ready &&
                info->default_source_name) {
                const char* current = pa_stream_get_device_name(engine->m_capture);
                if (!current || qstrcmp(current, info->default_source_name) != 0) {
                    // Only to a microphone: a monitor of an output is not one.
                    release(pa_context_get_source_info_by_name(
                        context, info->default_source_name,
                        [](pa_context* c, const pa_source_info* source, int eol, void* self) {
                            auto* e = static_cast<AudioEngine*>(self);
                            // The reply ends with a call that has eol set and no source. m_capture
                            // is tested again because it may have been dropped between the request
                            // and this reply.
                            if (eol || !source || source->monitor_of_sink != PA_INVALID_INDEX ||
                                !e->m_capture) {
                                return;
                            }
                            release(pa_context_move_source_output_by_name(
                                c, pa_stream_get_index(e->m_capture), source->name, nullptr,
                                nullptr));
                        },
                        engine));
                }
            }
        },
        this));
}

// True when connected, false while a connection is under way. When there is none, the first call
// starts one, and the next call that still finds none throws. tried belongs to one opening call,
// so each of those makes at most one new connection.
bool AudioEngine::connectedLocked(bool& tried, const QString& failure) {
    const pa_context_state_t state =
        m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
    if (PA_CONTEXT_IS_GOOD(state)) {
        return state == PA_CONTEXT_READY;
    }
    if (tried) {
        throw OperationError(failure);
    }
    tried = true;
    newContextLocked();
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

// Each pass looks at the state afresh and then finishes, starts one step or waits. From a cold
// start the steps are: connect, wait, open the stream, wait, find it ready. One deadline covers
// them all, so repeated state changes cannot stretch the total.
QCoro::Task<void> AudioEngine::openOutput() {
    const QDeadlineTimer deadline(openTimeout);
    bool triedContext = false;
    bool triedStream = false;
    for (;;) {
        if (!ensureLoop()) {
            throw OperationError(noServerMessage);
        }
        {
            // The scope ends before co_await. A suspended coroutine that held the lock would stall
            // the loop thread, which makes the very changes being waited for.
            Lock lock(m_loop);
            if (connectedLocked(triedContext, noServerMessage)) {
                if (m_outputState == StreamState::ready) {
                    co_return;
                }
                if (m_outputState != StreamState::opening) {
                    if (triedStream) {
                        throw OperationError(noOutputMessage);
                    }
                    triedStream = true;
                    openOutputLocked();
                    // Goes round without waiting, because openOutputLocked may have failed
                    // already; the next pass then throws at once.
                    continue;
                }
            }
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            throw OperationError(noOutputMessage);
        }
        co_await NextChange(this, std::chrono::milliseconds(left));
    }
}

void AudioEngine::openOutputLocked() {
    dropOutputLocked();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(outputRate), 1};
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    m_output = pa_stream_new_with_proplist(m_context, "Reedwise notes", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!m_output) {
        m_outputState = StreamState::failed;
        return;
    }
    pa_stream_set_state_callback(m_output, &AudioEngine::onOutputState, this);
    pa_stream_set_write_callback(m_output, &AudioEngine::onWritable, this);
    pa_stream_set_underflow_callback(m_output, &AudioEngine::onUnderflow, this);
    pa_stream_set_latency_update_callback(m_output, &AudioEngine::onTiming, this);
    pa_buffer_attr attributes;
    // uint32_t(-1) leaves a value to the server. tlength is how much it keeps queued, and so the
    // delay before new sound is heard; minreq is the least it asks for at a time.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = bytesOf(queueTarget, outputRate, frameBytes);
    attributes.prebuf = 0; // play at once: the writer never lets it run dry
    attributes.minreq = bytesOf(refillStep, outputRate, frameBytes);
    attributes.fragsize = uint32_t(-1);
    // Paused until the first note, so the server never reads ahead of what has been written:
    // the note's first frames would be dropped as late.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_CORKED);
    // All of this is set before connecting, so the callbacks find it in place. m_written is left
    // alone: frame numbers run on from one stream to the next, and voices already in the mixer
    // keep their times.
    m_outputState = StreamState::opening;
    m_anchor = {};
    m_wroteOnce = false;
    m_paused = true;
    if (pa_stream_connect_playback(m_output, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        dropOutputLocked();
        m_outputState = StreamState::failed;
    }
}

void AudioEngine::dropOutputLocked() {
    if (!m_output) {
        return;
    }
    closeStream(m_output);
    m_outputState = StreamState::none;
    m_anchor = {};
    // The closed stream's reply can no longer be counted on to clear this; left set, it would keep
    // the next stream from asking for timing.
    m_timingPending = false;
    m_paused = false;
}

void AudioEngine::onOutputState(pa_stream* stream, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        engine->m_outputState = StreamState::ready;
        // Where this stream begins on the frame count; onUnderflow measures from here.
        engine->m_openedAt = engine->m_written;
        // Being ready earns one more reopening. A stream that fails while opening does not, so a
        // missing device is not asked for in an endless loop.
        engine->m_reopenOutput = false;
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // Must be read before the drop, which resets the state.
        const bool wasReady = engine->m_outputState == StreamState::ready;
        engine->dropOutputLocked();
        engine->m_outputState = StreamState::failed;
        // Its device went away while the connection stands: go on on the new default, once.
        if (wasReady && !engine->m_reopenOutput && engine->m_context &&
            pa_context_get_state(engine->m_context) == PA_CONTEXT_READY) {
            engine->m_reopenOutput = true;
            engine->openOutputLocked();
        }
    }
    engine->notify();
}

void AudioEngine::onWritable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<AudioEngine*>(self)->writeLocked(bytes);
}

void AudioEngine::raisePriorityLocked() {
    if (m_raised) {
        return;
    }
    // Set before the attempt, so a refusal is final and the system is not asked again on each
    // write.
    m_raised = true;
    // The writer keeps the queue full: real-time scheduling keeps it ahead of a busy
    // machine where the system allows it (root, or an rtprio limit); elsewhere it stays as it
    // is. Only ever called on the loop thread.
    sched_param parameters{};
    // Where the lowest real-time priority is 1, as on Linux, this gives 5.
    parameters.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 4);
    // RESET_ON_FORK keeps child processes from inheriting real-time scheduling. The result is
    // ignored, since playing goes on without it.
    pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters);
}

void AudioEngine::writeLocked(std::size_t bytes) {
    if (!m_output || bytes < std::size_t(frameBytes)) {
        return;
    }
    raisePriorityLocked();
    void* data = nullptr;
    // Whole frames only: a request for 4099 bytes becomes 4096, or 1024 frames.
    std::size_t size = bytes - bytes % frameBytes;
    if (pa_stream_begin_write(m_output, &data, &size) < 0 || !data) {
        return;
    }
    // Counted after pa_stream_begin_write, which lends a buffer of the library's own and may make
    // size smaller than what was asked for.
    const int frames = int(size / frameBytes);
    m_mixer.render(m_written, static_cast<float*>(data), frames);
    if (pa_stream_write(m_output, data, std::size_t(frames) * frameBytes, nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
        pa_stream_cancel_write(m_output);
        return;
    }
    // Advanced only after a successful write, so it stays the frame just past what the server was
    // given; after a failure the next write renders the same frames again.
    m_written += frames;
    // A stream opened again under a sounding note (its device went away) goes on at once.
    if (m_paused && m_mixer.soundsFrom(m_written - frames)) {
        resumeLocked();
    }
    if (!m_wroteOnce) {
        m_wroteOnce = true;
        // A first estimate until a timing reply arrives: the start of this write is taken as being
        // read now. The last value says whether the position moves, and while paused it does not.
        m_anchor = {m_written - frames, qint64(pa_rtclock_now()), true, !m_paused};
    }
    // Fresh timing keeps "now" within a fraction of a millisecond of the server's reading.
    if (!m_timingPending) {
        // One request at a time. This callback only clears the flag; the timing itself reaches
        // anchorLocked through onTiming.
        if (pa_operation* update = pa_stream_update_timing_info(
                m_output,
                [](pa_stream*, int, void* self) {
                    static_cast<AudioEngine*>(self)->m_timingPending = false;
                },
                this)) {
            m_timingPending = true;
            pa_operation_unref(update);
        }
    }
    // Voices long over cannot be part of a rewrite any more.
    m_mixer.forgetBefore(readPositionLocked() - outputRate / 10);
}

// Does nothing when the output is already running, so changeNow can call it every time. The new
// anchor starts from the position held during the pause, so paused time does not count as played.
// Its valid flag is carried over, since before the first write there is nothing to count from.
void AudioEngine::resumeLocked() {
    if (!m_output || !m_paused) {
        return;
    }
    // The read position stood still while paused; from now on it moves.
    m_anchor = {readPositionLocked(), qint64(pa_rtclock_now()), m_anchor.valid, true};
    m_paused = false;
    release(pa_stream_cork(m_output, 0, nullptr, nullptr));
}

// Counts a gap only after more than two queue lengths have been written since the stream became
// ready. A queue of 50 ms at 48000 Hz, for example, would put that mark at 4800 frames.
void AudioEngine::onUnderflow(pa_stream*, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    // The server reports one as the stream starts, before the first refill has arrived:
    // that is silence before any sound, not a gap.
    if (engine->m_wroteOnce && engine->m_written - engine->m_openedAt >
                                   2 * SampleTime(queueTarget.count()) * outputRate / 1000) {
        ++engine->m_underruns;
    }
}

void AudioEngine::onTiming(pa_stream*, void* self) {
    static_cast<AudioEngine*>(self)->anchorLocked();
}

void AudioEngine::anchorLocked() {
    if (!m_output) {
        return;
    }
    const pa_timing_info* timing = pa_stream_get_timing_info(m_output);
    // A corrupt index is one the library knows to be out of step with the server for now; the old
    // anchor is the better guide until the next reading.
    if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) {
        return;
    }
    // The frame being read is found by counting back from the end of what was written: with
    // m_written at 48000 and 9600 bytes queued, 2400 frames are waiting and the anchor becomes
    // frame 45600.
    const SampleTime queued = (timing->write_index - timing->read_index) / frameBytes;
    // The reading was true when it was taken, not now, so the anchor's time is set back by its
    // age.
    const qint64 age = qint64(pa_timeval_age(&timing->timestamp));
    m_anchor = {m_written - std::max<SampleTime>(queued, 0), qint64(pa_rtclock_now()) - age, true,
                timing->playing != 0};
    // The time a sample still needs in the output device after leaving the queue; timeUntil adds
    // it.
    m_sinkLatencyUsec = qint64(timing->sink_usec);
}

SampleTime AudioEngine::readPositionLocked() const {
    if (!m_anchor.valid) {
        // Nothing to reckon from yet, so the end of what has been written is the first frame that
        // can still be changed.
        return m_written;
    }
    SampleTime frame = m_anchor.frame;
    if (m_anchor.running) {
        // Time since the anchor turned into frames: 5000 microseconds at 48000 Hz are 240 frames.
        frame += (qint64(pa_rtclock_now()) - m_anchor.usec) * outputRate / 1000000;
    }
    // Kept between the anchor and the end of what was written, since the server cannot have read
    // frames it was never given, however long ago the last anchor is.
    return std::clamp(frame, m_anchor.frame, m_written);
}

void AudioEngine::rewriteLocked(SampleTime from) {
    if (!m_output || m_outputState != StreamState::ready || from > m_written) {
        // A change that begins after m_written needs no rewrite; the coming writes will render it.
        return;
    }
    // Up to a full queue: the server may read on before the writer's next refill.
    const int frames = int(std::max<SampleTime>(
        m_written - from, bytesOf(queueTarget, outputRate, frameBytes) / frameBytes));
    std::vector<float> mixed(std::size_t(frames), 0.0f);
    m_mixer.render(from, mixed.data(), frames);
    // Over what was queued from `from` on, in place: whatever of it the server has read by now
    // it drops, and every later frame keeps its place on the clock.
    const int64_t back = (from - m_written) * frameBytes;
    // The negative offset seeks back from the current write position: 480 frames back are -1920
    // bytes. With no free callback the library copies the data, so mixed may go out of scope
    // afterwards.
    if (pa_stream_write(m_output, mixed.data(), mixed.size() * sizeof(float), nullptr, back,
                        PA_SEEK_RELATIVE) < 0) {
        return;
    }
    // Never moves back, because at least everything from `from` to the old end was written again;
    // it moves on when the full-queue minimum reached past that end.
    m_written = from + frames;
}

// change edits the mixer at the given read position and returns the frame from which the sound
// must be rendered anew; anything before now has been read already and is left alone. It runs
// under the lock, so it has to be brief. With no output open the mixer is still changed, and the
// rewrite and resume do nothing.
void AudioEngine::changeNow(const std::function<SampleTime(VoiceMixer&, SampleTime)>& change) {
    Lock lock(m_loop);
    const SampleTime now = readPositionLocked();
    rewriteLocked(std::max(now, change(m_mixer, now)));
    // After the rewrite: the output, paused until its first note, starts with it queued.
    resumeLocked();
}

// The loop thread waits for the lock while look runs, so it must be short and must not keep the
// reference to the mixer.
void AudioEngine::inspect(const std::function<void(const VoiceMixer&, SampleTime)>& look) const {
    Lock lock(m_loop);
    look(m_mixer, readPositionLocked());
}

// The time until a frame is heard, not just read, and negative for one well past. At 48000 Hz,
// 4800 frames ahead with a device latency of 20000 microseconds gives 120000.
std::chrono::microseconds AudioEngine::timeUntil(SampleTime frame) const {
    Lock lock(m_loop);
    const SampleTime now = readPositionLocked();
    return std::chrono::microseconds((frame - now) * 1000000 / outputRate + m_sinkLatencyUsec);
}

QCoro::Task<int> AudioEngine::openCapture(int rate, CaptureSink sink) {
    const QDeadlineTimer deadline(openTimeout);
    if (!ensureLoop()) {
        throw OperationError(openInputFailedMessage);
    }
    // This call's own number. closeCapture() or a newer openCapture() raises m_captureRequest, and
    // the difference tells this call that the capture is no longer its own.
    int request = 0;
    bool triedContext = false;
    bool searching = false;
    for (;;) {
        {
            Lock lock(m_loop);
            if (connectedLocked(triedContext, openInputFailedMessage)) {
                if (!searching) {
                    // Done once in each call, on the first pass that finds a connection: any
                    // earlier capture is replaced, and the later passes only wait for the outcome.
                    // State and number are set before the search starts, because its replies check
                    // both.
                    searching = true;
                    dropCaptureLocked();
                    request = ++m_captureRequest;
                    m_captureRate = rate;
                    m_captureSink = std::move(sink);
                    m_captureState = StreamState::opening;
                    findCaptureDeviceLocked();
                } else if (request != m_captureRequest) {
                    throw OperationError(openInputFailedMessage); // overtaken by a close
                } else if (m_captureState == StreamState::ready) {
                    const pa_sample_spec* spec = pa_stream_get_sample_spec(m_capture);
                    co_return spec ? int(spec->rate) : rate;
                } else if (m_captureState == StreamState::noDevice) {
                    // Put back so that the failure is reported by this call alone and does not
                    // linger in the shared state.
                    m_captureState = StreamState::none;
                    throw OperationError(noInputMessage);
                } else if (m_captureState == StreamState::failed) {
                    m_captureState = StreamState::none;
                    throw OperationError(openInputFailedMessage);
                }
            }
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            // Also raises the request number, so a reply that still comes from the search opens
            // nothing.
            closeCapture();
            throw OperationError(openInputFailedMessage);
        }
        co_await NextChange(this, std::chrono::milliseconds(left));
    }
}

void AudioEngine::findCaptureDeviceLocked() {
    // The default source when it is a microphone, else the first microphone there is.
    struct Search {
        AudioEngine* engine;
        int request;
        QByteArray fallback;
        QByteArray defaultName;
        bool defaultIsMicrophone = false;
    };
    // Handed from callback to callback as their data. It is freed at the end of the source list,
    // or in the branch where a request could not be sent.
    auto* search = new Search{this, m_captureRequest, {}, {}, false};
    pa_operation* info = pa_context_get_server_info(
        m_context,
        [](pa_context* context, const pa_server_info* server, void* data) {
            auto* s = static_cast<Search*>(data);
            if (server && server->default_source_name) {
                s->defaultName = server->default_source_name;
            }
            // Asked for even when the server information is missing; then no default is known and
            // the fallback alone can be chosen.
            pa_operation* list = pa_context_get_source_info_list(
                context,
                [](pa_context*, const pa_source_info* source, int eol, void* data) {
                    auto* s = static_cast<Search*>(data);
                    // Called once for each source with eol at 0, then a last time with eol
                    // positive at the end of the list or negative on an error. The names are
                    // copied because source is valid only during the call.
                    if (!eol) {
                        if (source && source->monitor_of_sink == PA_INVALID_INDEX) {
                            if (s->fallback.isEmpty()) {
                                s->fallback = source->name;
                            }
                            if (s->defaultName == source->name) {
                                s->defaultIsMicrophone = true;
                            }
                        }
                        return;
                    }
                    AudioEngine* engine = s->engine;
                    // A search whose capture has been closed or replaced in the meantime must not
                    // open a stream or touch the state of its successor.
                    if (s->request == engine->m_captureRequest &&
                        engine->m_captureState == StreamState::opening) {
                        const QByteArray chosen =
                            s->defaultIsMicrophone ? s->defaultName : s->fallback;
                        // An error while listing is kept apart from a list without microphones;
                        // openCapture gives each its own message.
                        if (chosen.isEmpty() || eol < 0) {
                            engine->m_captureState =
                                eol < 0 ? StreamState::failed : StreamState::noDevice;
                            engine->notify();
                        } else {
                            engine->openCaptureLocked(chosen);
                        }
                    }
                    delete s;
                },
                s);
            if (list) {
                pa_operation_unref(list);
            } else {
                s->engine->m_captureState = StreamState::failed;
                s->engine->notify();
                delete s;
            }
        },
        search);
    if (info) {
        pa_operation_unref(info);
    } else {
        delete search;
        m_captureState = StreamState::failed;
    }
}

void AudioEngine::openCaptureLocked(const QByteArray& source) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_captureRate), 1};
    m_capture = pa_stream_new(m_context, "Reedwise microphone", &spec, nullptr);
    if (!m_capture) {
        m_captureState = StreamState::failed;
        notify();
        return;
    }
    pa_stream_set_state_callback(m_capture, &AudioEngine::onCaptureState, this);
    pa_stream_set_read_callback(m_capture, &AudioEngine::onReadable, this);
    pa_stream_set_moved_callback(m_capture, &AudioEngine::onCaptureMoved, this);
    pa_buffer_attr attributes;
    // Recording uses only maxlength and fragsize of these. fragsize is how much the server sends
    // at a time, here about one captureStep of 16-bit samples.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = bytesOf(captureStep, m_captureRate, 2);
    if (pa_stream_connect_record(m_capture, source.constData(), &attributes,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
        dropCaptureLocked();
        m_captureState = StreamState::failed;
        notify();
    }
}

// The gathered samples go too, or they would lead the next capture. The sink and the request
// number stay, since callers may still have to report the end through the sink.
void AudioEngine::dropCaptureLocked() {
    if (!m_capture) {
        return;
    }
    closeStream(m_capture);
    m_captureState = StreamState::none;
    m_captured.clear();
}

void AudioEngine::closeCapture() {
    if (!m_loop) {
        return;
    }
    Lock lock(m_loop);
    // Raised even when no stream exists yet, which calls off a search under way and an openCapture
    // that is waiting.
    ++m_captureRequest;
    dropCaptureLocked();
    // Set here as well, because dropCaptureLocked returns early when there is no stream, as during
    // the search.
    m_captureState = StreamState::none;
    m_captureSink = {};
}

void AudioEngine::onCaptureState(pa_stream* stream, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        engine->m_captureState = StreamState::ready;
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // Only a capture that had started reports its end through the sink; one that fails while
        // opening is reported by the exception from openCapture.
        const bool wasReady = engine->m_captureState == StreamState::ready;
        const bool serverGone =
            !engine->m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(engine->m_context));
        const CaptureSink sink = engine->m_captureSink;
        engine->dropCaptureLocked();
        engine->m_captureState = StreamState::failed;
        if (wasReady && sink.ended) {
            sink.ended(serverGone);
        }
    }
    engine->notify();
}

void AudioEngine::onCaptureMoved(pa_stream* stream, void* self) {
    // The server moves a capture whose microphone went away to what is left, which may be the
    // monitor of an output: the program's own notes. That is the end of this capture.
    const char* device = pa_stream_get_device_name(stream);
    auto* engine = static_cast<AudioEngine*>(self);
    if (!device || !engine->m_context) {
        return;
    }
    release(pa_context_get_source_info_by_name(
        engine->m_context, device,
        [](pa_context*, const pa_source_info* source, int eol, void* self) {
            auto* e = static_cast<AudioEngine*>(self);
            // By the time of the reply the stream may be gone or may have been moved again, so the
            // answer counts only if it describes the device the stream is on now.
            if (eol || !source || source->monitor_of_sink == PA_INVALID_INDEX || !e->m_capture ||
                qstrcmp(pa_stream_get_device_name(e->m_capture), source->name) != 0) {
                return;
            }
            const CaptureSink sink = e->m_captureSink;
            e->dropCaptureLocked();
            e->m_captureState = StreamState::failed;
            if (sink.ended) {
                sink.ended(false);
            }
            e->notify();
        },
        engine));
}

void AudioEngine::onReadable(pa_stream* stream, std::size_t, void* self) {
    auto* engine = static_cast<AudioEngine*>(self);
    engine->raisePriorityLocked();
    QByteArray& chunk = engine->m_captured;
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        // Size 0 means the buffer is empty and there is nothing to drop. Null data with a size is
        // a gap, which has to be dropped like any other fragment.
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) {
            break;
        }
        if (data) {
            chunk.append(static_cast<const char*>(data), qsizetype(size));
        } else {
            // Filled with silence of the same length, so the number of samples stays in step with
            // time.
            chunk.append(qsizetype(size), '\0'); // a hole: the server lost that stretch
        }
        pa_stream_drop(stream);
    }
    // The server may hand over a few samples at a time; the UI thread gets pieces of about
    // captureStep.
    const qsizetype piece = qsizetype(bytesOf(captureStep, engine->m_captureRate, 2));
    if (chunk.size() >= piece && engine->m_captureSink.data) {
        // Moves the bytes out and leaves m_captured empty for the next piece. A piece holds all
        // that was gathered, so it can be longer than captureStep. The callback runs on the loop
        // thread with the lock held and should return quickly.
        engine->m_captureSink.data(std::exchange(chunk, QByteArray()));
    }
}

} // namespace reedwise
