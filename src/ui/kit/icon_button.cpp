#include "ui/kit/icon_button.h"

#include "presentation/palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace reedwise {

IconButton::IconButton(const QString& key, QWidget* parent)
    : KeyboardFocusRing<QToolButton>(parent) {
    setObjectName(key);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::paintEvent(QPaintEvent*) {
    // Painted here, not by a style sheet: the first screen then needs no sheet, whose style
    // and caches are a measured part of the start's memory.
    QPainter painter(this);
    const QRectF box(rect());
    const qreal radius = std::min({24.0, box.width() / 2, box.height() / 2});
    const QRgb ground = isDown()                      ? palette::iconButtonPressed
                        : underMouse() && isEnabled() ? palette::iconButtonHover
                                                      : 0;
    if (ground != 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(ground));
        painter.drawRoundedRect(box, radius, radius);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatioF(),
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                         isChecked() ? QIcon::On : QIcon::Off);
    style()->drawItemPixmap(&painter, rect(), Qt::AlignCenter, pixmap);
    if (showsFocusRing()) {
        // The ring follows the round shape the style gives the button.
        paintFocusRing(painter, QRectF(rect()), std::min(width(), height()) / 2.0);
    }
}

} // namespace reedwise
