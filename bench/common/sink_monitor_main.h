#pragma once

#include "audio/monitor_recorder.h"
#include "common/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace reedwise::bench {

// The main of a benchmark that listens to the test sound server: starts clock, records the
// sink's monitor (REEDWISE_TEST_SINK, "out" by default) on that clock, hands the recorder to
// the benchmarks through recorder and runs them. Fails at once without the server.
inline int runWithSinkMonitor(int argc, char** argv, QElapsedTimer& clock,
                              test::MonitorRecorder*& recorder) {
    QCoreApplication app(argc, argv);
    clock.start();
    const QString sink = qEnvironmentVariable("REEDWISE_TEST_SINK", QStringLiteral("out"));
    test::MonitorRecorder monitor(clock);
    if (!monitor.start(sink + QStringLiteral(".monitor")) ||
        !spinUntil([&] { return monitor.size() > 0; }, 5000)) {
        std::fprintf(stderr, "cannot record %s.monitor: start the test sound server first\n",
                     qPrintable(sink));
        return 1;
    }
    recorder = &monitor;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    recorder = nullptr;
    return 0;
}

} // namespace reedwise::bench
