#include "ui/setup/pending_setups.h"

#include <QPointer>
#include <QTimer>

namespace reedwise {

PendingSetups::PendingSetups(QObject* parent)
    : QObject(parent) {}

void PendingSetups::add(const QString& path) {
    if (!m_waiting.contains(path)) {
        m_waiting.append(path);
    }
    schedule();
}

void PendingSetups::setOpener(Opener opener) {
    m_opener = std::move(opener);
    schedule();
}

void PendingSetups::schedule() {
    if (m_scheduled || m_opening || !m_opener || m_waiting.isEmpty()) {
        return;
    }
    m_scheduled = true;
    QTimer::singleShot(0, this, &PendingSetups::openNext);
}

void PendingSetups::openNext() {
    m_scheduled = false;
    if (!m_opener || m_waiting.isEmpty()) {
        return;
    }
    m_opening = true;
    // Copies: the opener may set another one, or none, while its question is open, and the
    // window that owns this may go meanwhile.
    const Opener open = m_opener;
    const QPointer<PendingSetups> self(this);
    open(m_waiting.takeFirst());
    if (!self) {
        return;
    }
    m_opening = false;
    schedule();
}

} // namespace reedwise
