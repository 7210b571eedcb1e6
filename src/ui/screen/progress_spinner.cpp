#include "ui/screen/progress_spinner.h"

#include "presentation/palette.h"
#include "ui/theme/poster_theme.h"

#include <QPainter>
#include <QTimerEvent>

namespace reedwise {

ProgressSpinner::ProgressSpinner(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("loading-spinner"));
    setFixedSize(48, 48);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(palette::ink), 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void ProgressSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_angle = (m_angle + 12) % 360;
    update();
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start(33, this);
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace reedwise
