#include "platform/sound_server_devices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace reedwise {

namespace {

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextRelease {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct OperationUnref {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};
using Operation = std::unique_ptr<pa_operation, OperationUnref>;

struct Query {
    SoundServerDevices devices;
    int pending = 0;
};

// Runs the loop until done() holds; false when the deadline passes first or the loop fails.
template <typename Done>
bool iterateUntil(pa_mainloop* loop, const QDeadlineTimer& deadline, Done done) {
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || pa_mainloop_prepare(loop, int(left) * 1000) < 0 ||
            pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<SoundServerDevices> SoundServerDevices::query(std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    const std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop)
        return std::nullopt;
    const std::unique_ptr<pa_context, ContextRelease> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Reedwise device check"));
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;
    bool failed = false;
    const bool ready = iterateUntil(loop.get(), deadline, [&] {
        const pa_context_state_t state = pa_context_get_state(context.get());
        failed = !PA_CONTEXT_IS_GOOD(state);
        return failed || state == PA_CONTEXT_READY;
    });
    if (!ready || failed)
        return std::nullopt;

    Query query;
    const auto serverInfo = [](pa_context*, const pa_server_info* info, void* data) {
        auto* q = static_cast<Query*>(data);
        if (info) {
            q->devices.defaultSink = info->default_sink_name ? info->default_sink_name : "";
            q->devices.defaultSource = info->default_source_name ? info->default_source_name : "";
        }
        --q->pending;
    };
    const auto sinkInfo = [](pa_context*, const pa_sink_info* info, int last, void* data) {
        auto* q = static_cast<Query*>(data);
        if (last)
            --q->pending;
        else if (info)
            q->devices.sinks.append(info->name);
    };
    const auto sourceInfo = [](pa_context*, const pa_source_info* info, int last, void* data) {
        auto* q = static_cast<Query*>(data);
        if (last)
            --q->pending;
        else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            q->devices.sources.append(info->name);
    };
    const Operation operations[] = {
        Operation(pa_context_get_server_info(context.get(), serverInfo, &query)),
        Operation(pa_context_get_sink_info_list(context.get(), sinkInfo, &query)),
        Operation(pa_context_get_source_info_list(context.get(), sourceInfo, &query)),
    };
    for (const Operation& operation : operations) {
        if (!operation)
            return std::nullopt;
    }
    query.pending = 3;
    if (!iterateUntil(loop.get(), deadline, [&] { return query.pending <= 0; }))
        return std::nullopt;
    return query.devices;
}

QCoro::Task<QAudioDevice> SoundServerDevices::currentDevice(QAudioDevice::Mode mode) {
    const bool output = mode == QAudioDevice::Output;
    const std::optional<SoundServerDevices> server =
        co_await QtConcurrent::run([] { return query(checkBound); });
    if (!server)
        co_return output ? QMediaDevices::defaultAudioOutput() : QMediaDevices::defaultAudioInput();
    const QList<QAudioDevice> known =
        output ? QMediaDevices::audioOutputs() : QMediaDevices::audioInputs();
    const QByteArray& wanted = output ? server->defaultSink : server->defaultSource;
    const QList<QByteArray>& present = output ? server->sinks : server->sources;
    if (present.contains(wanted)) {
        for (const QAudioDevice& device : known) {
            if (device.id() == wanted)
                co_return device;
        }
    }
    // The default is a monitor, or Qt has not learnt of it yet.
    for (const QAudioDevice& device : known) {
        if (present.contains(device.id()))
            co_return device;
    }
    co_return QAudioDevice();
}

} // namespace reedwise
