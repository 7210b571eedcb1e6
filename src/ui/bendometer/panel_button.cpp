#include "ui/bendometer/panel_button.h"

#include <QKeyEvent>
#include <QPainter>

namespace reedwise {

PanelButton::PanelButton(const QString& key, const QString& text, QWidget* parent)
    : KeyboardFocusRing<QPushButton>(text, parent) {
    setObjectName(key);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void PanelButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (showsFocusRing()) {
        QPainter painter(this);
        paintFocusRing(painter, rect(), 3);
    }
}

} // namespace reedwise
