#pragma once

#include <pulse/pulseaudio.h>

#include <stdexcept>
#include <vector>

namespace reedwise::bench {

// The floor for the program's output: a plain libpulse client on a connection it already
// has, which opens a fresh low-latency stream for each note and writes the whole note at
// once, as a minimal player would. Only what the server and the sink add is left.
class PlainPulseClient {
public:
    static constexpr int rate = 32000;

    PlainPulseClient() {
        m_loop = pa_threaded_mainloop_new();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "plain client");
        pa_context_set_state_callback(m_context, &PlainPulseClient::signal, this);
        pa_threaded_mainloop_lock(m_loop);
        pa_threaded_mainloop_start(m_loop);
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
                pa_threaded_mainloop_unlock(m_loop);
                throw std::runtime_error("no sound server");
            }
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~PlainPulseClient() {
        close();
        pa_threaded_mainloop_lock(m_loop);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    // Opens a stream and writes the note; returns once the stream is ready and written.
    void play(const std::vector<float>& note) {
        close();
        pa_threaded_mainloop_lock(m_loop);
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
        m_stream = pa_stream_new(m_context, "plain note", &spec, nullptr);
        pa_stream_set_state_callback(m_stream, &PlainPulseClient::signal, this);
        pa_buffer_attr attributes{uint32_t(-1), uint32_t(pa_usec_to_bytes(10000, &spec)), 0,
                                  uint32_t(pa_usec_to_bytes(2500, &spec)), uint32_t(-1)};
        pa_stream_connect_playback(m_stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY,
                                   nullptr, nullptr);
        while (pa_stream_get_state(m_stream) == PA_STREAM_CREATING) {
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_stream_write(m_stream, note.data(), note.size() * sizeof(float), nullptr, 0,
                        PA_SEEK_RELATIVE);
        pa_threaded_mainloop_unlock(m_loop);
    }
    void close() {
        if (!m_stream) {
            return;
        }
        pa_threaded_mainloop_lock(m_loop);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    static void signal(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PlainPulseClient*>(self)->m_loop, 0);
    }
    static void signal(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PlainPulseClient*>(self)->m_loop, 0);
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
};

} // namespace reedwise::bench
