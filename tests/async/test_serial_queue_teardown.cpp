// A step whose start is still posted when the application object goes ends unrun, and the
// program ends: run inside Qt's clean-up, the step's own posted event would wait forever for
// a lock Qt holds there. Its own main, since the application must go before the test ends.
#include "async/serial_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>

using namespace reedwise;

namespace {

QCoro::Task<void> postingStep(QObject* receiver, bool* ran) {
    *ran = true;
    QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
    co_return;
}

QCoro::Task<void> awaitOutcome(QCoro::Task<void> task, bool* ended) {
    co_await task;
    *ended = true;
}

} // namespace

int main(int argc, char* argv[]) {
    bool ran = false;
    bool ended = false;
    QObject receiver;
    // Outlives the application, as a queue kept alive by its own queued step does.
    SerialQueue queue;
    {
        QCoreApplication app(argc, argv);
        awaitOutcome(queue.run([&] { return postingStep(&receiver, &ran); }), &ended);
    }
    if (ran || !ended) {
        std::fprintf(stderr, "step ran: %d, caller resumed: %d (want 0, 1)\n", ran, ended);
        return 1;
    }
    return 0;
}
