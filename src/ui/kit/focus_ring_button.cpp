#include "ui/kit/focus_ring_button.h"

#include <QKeyEvent>

namespace reedwise {

FocusRingButton::FocusRingButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void FocusRingButton::keyPressEvent(QKeyEvent* event) {
    if (m_focusRing.keyUsed()) {
        update();
    }
    if (activatesLikeSpace(*event)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FocusRingButton::focusInEvent(QFocusEvent* event) {
    m_focusRing.focusIn(*event);
    QAbstractButton::focusInEvent(event);
    update();
}

void FocusRingButton::focusOutEvent(QFocusEvent* event) {
    m_focusRing.focusOut(*event);
    QAbstractButton::focusOutEvent(event);
    update();
}

} // namespace reedwise
