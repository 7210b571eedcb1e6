#include "ui/screen/transient_message.h"

#include "presentation/palette.h"

#include <QPainter>

#include <algorithm>

namespace reedwise {

TransientMessage::TransientMessage(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("transient-message"));
    setWordWrap(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(palette::ink));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(palette::white));
    setPalette(pal);
    setContentsMargins(16, 14, 16, 14);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(defaultDisplayTime);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void TransientMessage::paintEvent(QPaintEvent* event) {
    // Its rounded ground painted here, not by a style sheet, which the first screen would then
    // carry although the message is seldom shown.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    painter.end();
    QLabel::paintEvent(event);
}

void TransientMessage::showMessage(const QString& message) {
    hide(); // the earlier message goes at once
    // Half an x from the edge, as a framed label sets its text.
    setIndent(fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
    setText(message);
    setAccessibleName(message);
    reposition();
    show();
    raise();
    m_hideTimer.start();
}

void TransientMessage::reposition() {
    QWidget* area = parentWidget();
    if (!area) {
        return;
    }
    const int margin = 8;
    const int width = std::min(area->width() - 2 * margin, 600);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((area->width() - width) / 2, area->height() - height - margin, width, height);
}

} // namespace reedwise
