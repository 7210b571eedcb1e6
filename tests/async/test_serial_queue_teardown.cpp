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
    bool behindRan = false;
    bool behindEnded = false;
    QObject receiver;
    // Outlives the application, as a queue kept alive by its own queued step does.
    SerialQueue queue;
    {
        QCoreApplication app(argc, argv);
        awaitOutcome(queue.run([&] { return postingStep(&receiver, &ran); }), &ended);
        // Waits behind it, not yet posted; it must end and free itself too (the leak check
        // of the test build sees it otherwise).
        awaitOutcome(queue.run([&] { return postingStep(&receiver, &behindRan); }), &behindEnded);
    }
    if (ran || !ended || behindRan || !behindEnded) {
        std::fprintf(stderr, "steps ran: %d %d, callers resumed: %d %d (want 0 0, 1 1)\n", ran,
                     behindRan, ended, behindEnded);
        return 1;
    }
    return 0;
}
