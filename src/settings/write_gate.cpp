#include "settings/write_gate.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace reedwise {

std::shared_ptr<WriteGate> WriteGate::opened() {
    auto gate = std::make_shared<WriteGate>();
    gate->m_open = true;
    return gate;
}

void WriteGate::open() {
    if (m_open) {
        return;
    }
    m_open = true;
    for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {})) {
        if (!QCoreApplication::instance()) {
            waiter.resume();
            continue;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace reedwise
