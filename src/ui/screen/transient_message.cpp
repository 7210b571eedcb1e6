#include "ui/screen/transient_message.h"

#include "presentation/palette.h"
#include "ui/theme/poster_theme.h"

#include <algorithm>

namespace reedwise {

TransientMessage::TransientMessage(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("transient-message"));
    // Its own copy of the poster style sheet: the application takes the sheet only once
    // something beyond the first screen needs it.
    setStyleSheet(posterTheme().styleSheet());
    setWordWrap(true);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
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

void TransientMessage::showMessage(const QString& message) {
    hide(); // the earlier message goes at once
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
