#include "ui/kit/icon_button.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace reedwise {

IconButton::IconButton(const QString& key, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(key);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (showsFocusRing()) {
        QPainter painter(this);
        // The ring follows the round shape the style gives the button.
        paintFocusRing(painter, QRectF(rect()), std::min(width(), height()) / 2.0);
    }
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (m_focusRing.keyUsed()) {
        update();
    }
    if (activatesLikeSpace(*event)) {
        // A checkable button toggles, as with Space: one path for every way of pressing it.
        click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void IconButton::focusInEvent(QFocusEvent* event) {
    QToolButton::focusInEvent(event);
    m_focusRing.focusIn(*event);
    update();
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    QToolButton::focusOutEvent(event);
    m_focusRing.focusOut(*event);
    update();
}

} // namespace reedwise
