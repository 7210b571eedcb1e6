#include "ui/kit/icon_button.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace reedwise {

IconButton::IconButton(const QString& key, QWidget* parent)
    : KeyboardFocusRing<QToolButton>(parent) {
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

} // namespace reedwise
