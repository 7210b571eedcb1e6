#include "ui/launch_splash.h"

#include "ui/poster_theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace reedwise {

// The cover: the splash colour filling the window with the icon fitted and centred.
class LaunchSplash::Cover : public QWidget {
public:
    Cover(LaunchSplash* splash, QImage icon)
        : QWidget(splash)
        , m_splash(splash)
        , m_icon(std::move(icon)) {
        setObjectName(QStringLiteral("launch-splash"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Pointer input must not reach the application beneath.
        setAttribute(Qt::WA_NoMousePropagation);
        setAccessibleName(QString());
    }

    bool hasIcon() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(posterColors::splash));
        if (m_icon.isNull()) {
            return;
        }
        QSize fitted = m_icon.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_icon);
        m_splash->iconPainted();
    }

    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    LaunchSplash* m_splash;
    QImage m_icon;
};

LaunchSplash::LaunchSplash(QWidget* child, QWidget* parent, const QString& iconPath)
    : QWidget(parent)
    , m_child(child) {
    loadPosterFonts(); // also registers the icon resource
    setObjectName(QStringLiteral("launch-splash-root"));
    if (m_child) {
        m_child->setParent(this);
    }
    m_cover = new Cover(this, QImage(iconPath));
    m_cover->raise();
    if (!m_cover->hasIcon()) {
        // Nothing to show: end at the next turn of the event loop.
        dismissAfter(std::chrono::milliseconds(0));
    }
}

void LaunchSplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_child) {
        m_child->setGeometry(rect());
    }
    if (m_cover) {
        m_cover->setGeometry(rect());
    }
}

void LaunchSplash::iconPainted() {
    dismissAfter(shownFor);
}

void LaunchSplash::dismissAfter(std::chrono::milliseconds delay) {
    if (m_dismissTimer) {
        return; // the first call wins
    }
    m_dismissTimer = new QTimer(this);
    m_dismissTimer->setObjectName(QStringLiteral("splash-dismiss-timer"));
    m_dismissTimer->setSingleShot(true);
    m_dismissTimer->setInterval(delay);
    connect(m_dismissTimer, &QTimer::timeout, this, [this] {
        m_splashVisible = false;
        // Removed at once, without a fade; the deletion waits for the paint that asked.
        m_cover->hide();
        m_cover->deleteLater();
        m_cover = nullptr;
        emit dismissed();
    });
    m_dismissTimer->start();
}

} // namespace reedwise
