// libpulse is opened on the first call into it, not when the program starts: sound and the
// microphone are not needed for the first screen, and the client library brings ten more
// (its common part, libsndfile and the codecs behind it). Each function the engine calls is
// defined here under its own name and passes the call on to the library's.
#include "services/on_demand_symbol.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <type_traits>

#include <dlfcn.h>

namespace {

// Opened once and never closed: the library keeps its threads and state for the process.
// Null when it is not installed; every call then answers nothing, so the engine reports no
// sound server.
void* library() {
    static void* const handle = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Calls the library's function of this name, looked up once.
template <auto Self, typename... Args> auto forward(const char* name, Args... args) {
    const auto target = reedwise::onDemandSymbol<Self>(library(), name);
    using Result = std::invoke_result_t<decltype(target), Args...>;
    if (!target) {
        if constexpr (std::is_void_v<Result>) {
            return;
        } else {
            return Result{};
        }
    }
    return target(args...);
}

} // namespace

int pa_context_connect(pa_context* c, const char* server, pa_context_flags_t flags,
                       const pa_spawn_api* api) {
    return forward<&pa_context_connect>("pa_context_connect", c, server, flags, api);
}

void pa_context_disconnect(pa_context* c) {
    forward<&pa_context_disconnect>("pa_context_disconnect", c);
}

pa_operation* pa_context_get_server_info(pa_context* c, pa_server_info_cb_t cb, void* userdata) {
    return forward<&pa_context_get_server_info>("pa_context_get_server_info", c, cb, userdata);
}

pa_operation* pa_context_get_source_info_by_name(pa_context* c, const char* name,
                                                 pa_source_info_cb_t cb, void* userdata) {
    return forward<&pa_context_get_source_info_by_name>("pa_context_get_source_info_by_name", c,
                                                        name, cb, userdata);
}

pa_operation* pa_context_get_source_info_list(pa_context* c, pa_source_info_cb_t cb,
                                              void* userdata) {
    return forward<&pa_context_get_source_info_list>("pa_context_get_source_info_list", c, cb,
                                                     userdata);
}

pa_context_state_t pa_context_get_state(const pa_context* c) {
    return forward<&pa_context_get_state>("pa_context_get_state", c);
}

pa_operation* pa_context_move_sink_input_by_name(pa_context* c, uint32_t idx, const char* sink_name,
                                                 pa_context_success_cb_t cb, void* userdata) {
    return forward<&pa_context_move_sink_input_by_name>("pa_context_move_sink_input_by_name", c,
                                                        idx, sink_name, cb, userdata);
}

pa_operation* pa_context_move_source_output_by_name(pa_context* c, uint32_t idx,
                                                    const char* source_name,
                                                    pa_context_success_cb_t cb, void* userdata) {
    return forward<&pa_context_move_source_output_by_name>("pa_context_move_source_output_by_name",
                                                           c, idx, source_name, cb, userdata);
}

pa_context* pa_context_new_with_proplist(pa_mainloop_api* mainloop, const char* name,
                                         const pa_proplist* proplist) {
    return forward<&pa_context_new_with_proplist>("pa_context_new_with_proplist", mainloop, name,
                                                  proplist);
}

void pa_context_set_state_callback(pa_context* c, pa_context_notify_cb_t cb, void* userdata) {
    forward<&pa_context_set_state_callback>("pa_context_set_state_callback", c, cb, userdata);
}

void pa_context_set_subscribe_callback(pa_context* c, pa_context_subscribe_cb_t cb,
                                       void* userdata) {
    forward<&pa_context_set_subscribe_callback>("pa_context_set_subscribe_callback", c, cb,
                                                userdata);
}

pa_operation* pa_context_subscribe(pa_context* c, pa_subscription_mask_t m,
                                   pa_context_success_cb_t cb, void* userdata) {
    return forward<&pa_context_subscribe>("pa_context_subscribe", c, m, cb, userdata);
}

void pa_context_unref(pa_context* c) {
    forward<&pa_context_unref>("pa_context_unref", c);
}

void pa_operation_unref(pa_operation* o) {
    forward<&pa_operation_unref>("pa_operation_unref", o);
}

void pa_proplist_free(pa_proplist* p) {
    forward<&pa_proplist_free>("pa_proplist_free", p);
}

pa_proplist* pa_proplist_new() {
    return forward<&pa_proplist_new>("pa_proplist_new");
}

int pa_proplist_sets(pa_proplist* p, const char* key, const char* value) {
    return forward<&pa_proplist_sets>("pa_proplist_sets", p, key, value);
}

pa_usec_t pa_rtclock_now() {
    return forward<&pa_rtclock_now>("pa_rtclock_now");
}

int pa_stream_begin_write(pa_stream* p, void** data, size_t* nbytes) {
    return forward<&pa_stream_begin_write>("pa_stream_begin_write", p, data, nbytes);
}

int pa_stream_cancel_write(pa_stream* p) {
    return forward<&pa_stream_cancel_write>("pa_stream_cancel_write", p);
}

int pa_stream_connect_playback(pa_stream* s, const char* dev, const pa_buffer_attr* attr,
                               pa_stream_flags_t flags, const pa_cvolume* volume,
                               pa_stream* sync_stream) {
    return forward<&pa_stream_connect_playback>("pa_stream_connect_playback", s, dev, attr, flags,
                                                volume, sync_stream);
}

int pa_stream_connect_record(pa_stream* s, const char* dev, const pa_buffer_attr* attr,
                             pa_stream_flags_t flags) {
    return forward<&pa_stream_connect_record>("pa_stream_connect_record", s, dev, attr, flags);
}

pa_operation* pa_stream_cork(pa_stream* s, int b, pa_stream_success_cb_t cb, void* userdata) {
    return forward<&pa_stream_cork>("pa_stream_cork", s, b, cb, userdata);
}

int pa_stream_disconnect(pa_stream* s) {
    return forward<&pa_stream_disconnect>("pa_stream_disconnect", s);
}

int pa_stream_drop(pa_stream* p) {
    return forward<&pa_stream_drop>("pa_stream_drop", p);
}

const char* pa_stream_get_device_name(const pa_stream* s) {
    return forward<&pa_stream_get_device_name>("pa_stream_get_device_name", s);
}

uint32_t pa_stream_get_index(const pa_stream* s) {
    return forward<&pa_stream_get_index>("pa_stream_get_index", s);
}

const pa_sample_spec* pa_stream_get_sample_spec(pa_stream* s) {
    return forward<&pa_stream_get_sample_spec>("pa_stream_get_sample_spec", s);
}

pa_stream_state_t pa_stream_get_state(const pa_stream* p) {
    return forward<&pa_stream_get_state>("pa_stream_get_state", p);
}

const pa_timing_info* pa_stream_get_timing_info(pa_stream* s) {
    return forward<&pa_stream_get_timing_info>("pa_stream_get_timing_info", s);
}

pa_stream* pa_stream_new(pa_context* c, const char* name, const pa_sample_spec* ss,
                         const pa_channel_map* map) {
    return forward<&pa_stream_new>("pa_stream_new", c, name, ss, map);
}

pa_stream* pa_stream_new_with_proplist(pa_context* c, const char* name, const pa_sample_spec* ss,
                                       const pa_channel_map* map, pa_proplist* p) {
    return forward<&pa_stream_new_with_proplist>("pa_stream_new_with_proplist", c, name, ss, map,
                                                 p);
}

int pa_stream_peek(pa_stream* p, const void** data, size_t* nbytes) {
    return forward<&pa_stream_peek>("pa_stream_peek", p, data, nbytes);
}

size_t pa_stream_readable_size(const pa_stream* p) {
    return forward<&pa_stream_readable_size>("pa_stream_readable_size", p);
}

void pa_stream_set_latency_update_callback(pa_stream* p, pa_stream_notify_cb_t cb, void* userdata) {
    forward<&pa_stream_set_latency_update_callback>("pa_stream_set_latency_update_callback", p, cb,
                                                    userdata);
}

void pa_stream_set_moved_callback(pa_stream* p, pa_stream_notify_cb_t cb, void* userdata) {
    forward<&pa_stream_set_moved_callback>("pa_stream_set_moved_callback", p, cb, userdata);
}

void pa_stream_set_read_callback(pa_stream* p, pa_stream_request_cb_t cb, void* userdata) {
    forward<&pa_stream_set_read_callback>("pa_stream_set_read_callback", p, cb, userdata);
}

void pa_stream_set_state_callback(pa_stream* s, pa_stream_notify_cb_t cb, void* userdata) {
    forward<&pa_stream_set_state_callback>("pa_stream_set_state_callback", s, cb, userdata);
}

void pa_stream_set_underflow_callback(pa_stream* p, pa_stream_notify_cb_t cb, void* userdata) {
    forward<&pa_stream_set_underflow_callback>("pa_stream_set_underflow_callback", p, cb, userdata);
}

void pa_stream_set_write_callback(pa_stream* p, pa_stream_request_cb_t cb, void* userdata) {
    forward<&pa_stream_set_write_callback>("pa_stream_set_write_callback", p, cb, userdata);
}

void pa_stream_unref(pa_stream* s) {
    forward<&pa_stream_unref>("pa_stream_unref", s);
}

pa_operation* pa_stream_update_timing_info(pa_stream* p, pa_stream_success_cb_t cb,
                                           void* userdata) {
    return forward<&pa_stream_update_timing_info>("pa_stream_update_timing_info", p, cb, userdata);
}

int pa_stream_write(pa_stream* p, const void* data, size_t nbytes, pa_free_cb_t free_cb,
                    int64_t offset, pa_seek_mode_t seek) {
    return forward<&pa_stream_write>("pa_stream_write", p, data, nbytes, free_cb, offset, seek);
}

void pa_threaded_mainloop_free(pa_threaded_mainloop* m) {
    forward<&pa_threaded_mainloop_free>("pa_threaded_mainloop_free", m);
}

pa_mainloop_api* pa_threaded_mainloop_get_api(pa_threaded_mainloop* m) {
    return forward<&pa_threaded_mainloop_get_api>("pa_threaded_mainloop_get_api", m);
}

void pa_threaded_mainloop_lock(pa_threaded_mainloop* m) {
    forward<&pa_threaded_mainloop_lock>("pa_threaded_mainloop_lock", m);
}

pa_threaded_mainloop* pa_threaded_mainloop_new() {
    return forward<&pa_threaded_mainloop_new>("pa_threaded_mainloop_new");
}

void pa_threaded_mainloop_set_name(pa_threaded_mainloop* m, const char* name) {
    forward<&pa_threaded_mainloop_set_name>("pa_threaded_mainloop_set_name", m, name);
}

int pa_threaded_mainloop_start(pa_threaded_mainloop* m) {
    return forward<&pa_threaded_mainloop_start>("pa_threaded_mainloop_start", m);
}

void pa_threaded_mainloop_stop(pa_threaded_mainloop* m) {
    forward<&pa_threaded_mainloop_stop>("pa_threaded_mainloop_stop", m);
}

void pa_threaded_mainloop_unlock(pa_threaded_mainloop* m) {
    forward<&pa_threaded_mainloop_unlock>("pa_threaded_mainloop_unlock", m);
}

pa_usec_t pa_timeval_age(const struct timeval* tv) {
    return forward<&pa_timeval_age>("pa_timeval_age", tv);
}
