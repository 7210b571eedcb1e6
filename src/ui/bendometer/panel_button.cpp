#include "ui/bendometer/panel_button.h"

#include <QKeyEvent>
#include <QPainter>

namespace reedwise {

PanelButton::PanelButton(const QString& key, const QString& text, QWidget* parent)
    : QPushButton(text, parent) {
    setObjectName(key);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void PanelButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (hasFocus() && m_ring.visible()) {
        QPainter painter(this);
        paintFocusRing(painter, rect(), 3);
    }
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
    if (m_ring.keyUsed()) {
        update();
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PanelButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    if (m_ring.focusIn(*event)) {
        update();
    }
}

void PanelButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (m_ring.focusOut(*event)) {
        update();
    }
}

} // namespace reedwise
