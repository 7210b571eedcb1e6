#include "ui/app/launch_splash.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"
#include "ui/kit/named_image_reader.h"
#include "ui/kit/shielded_accessible.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QResource>
#include <QTimer>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace reedwise {

namespace {

// Edges in device pixels of the renditions of the default icon made at build time: the icon
// fitted to the default window at device pixel ratios 1, 1.25, 1.5 and 2.
constexpr int renditionEdges[] = {540, 675, 810, 1080};
// Each rendition is stored as strips of this many rows (the last one shorter).
constexpr int stripRows = REEDWISE_SPLASH_STRIP_ROWS;

bool madeRendition(int edge) {
    return std::find(std::begin(renditionEdges), std::end(renditionEdges), edge) !=
           std::end(renditionEdges);
}

// Rows of the scratch band the screen is painted into out of sight.
constexpr int scratchRows = 48;

// An image whose pixels live in their own anonymous mapping, returned to the system when it
// goes. From the heap, a band this size would stay: glibc raises its mapping threshold with
// each mapping freed, so the splash's strips push such sizes onto the heap.
class MappedImage {
public:
    MappedImage(QSize size, qreal ratio) {
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
        void* pixels =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels == MAP_FAILED) {
            m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        } else {
            m_pixels = pixels;
            m_bytes = bytes;
            m_image = QImage(static_cast<uchar*>(pixels), size.width(), size.height(),
                             size.width() * 4, QImage::Format_ARGB32_Premultiplied);
        }
        m_image.setDevicePixelRatio(ratio);
    }
    ~MappedImage() {
        m_image = QImage();
        if (m_pixels) {
            munmap(m_pixels, m_bytes);
        }
    }
    MappedImage(const MappedImage&) = delete;
    MappedImage& operator=(const MappedImage&) = delete;

    QImage& image() { return m_image; }

private:
    QImage m_image;
    void* m_pixels = nullptr;
    qsizetype m_bytes = 0;
};

int stripCount(int edge) {
    return (edge + stripRows - 1) / stripRows;
}

// One strip of a rendition as made: raw RGB32 rows, unpacked from the resources. The image
// works on the unpacked bytes in place (writable, so setting its pixel ratio copies nothing)
// and frees them when it goes.
QImage unpackedStrip(int edge, int strip) {
    const int rows = std::min(stripRows, edge - strip * stripRows);
    const QResource resource(QStringLiteral(":/splash/icon-%1-%2.rgb32").arg(edge).arg(strip));
    auto pixels = std::make_unique<QByteArray>(resource.uncompressedData());
    if (rows <= 0 || pixels->size() != qsizetype(edge) * rows * 4) {
        return {};
    }
    auto* bits = reinterpret_cast<uchar*>(pixels->data());
    return QImage(
        bits, edge, rows, edge * 4, QImage::Format_RGB32,
        [](void* bytes) { delete static_cast<QByteArray*>(bytes); }, pixels.release());
}

// A whole rendition as made, its strips put together.
QImage unpackedRendition(int edge) {
    QImage image(edge, edge, QImage::Format_RGB32);
    for (int strip = 0; strip < stripCount(edge); ++strip) {
        const QImage part = unpackedStrip(edge, strip);
        if (part.isNull() || image.isNull()) {
            return {};
        }
        std::memcpy(image.scanLine(strip * stripRows), part.constBits(),
                    size_t(part.sizeInBytes()));
    }
    return image;
}

// The default icon as a square of edge device pixels scaled down from the smallest larger
// rendition; null when none is large enough.
QImage scaledRendition(int edge) {
    for (const int made : renditionEdges) {
        if (made >= edge) {
            const QImage image = unpackedRendition(made);
            return image.isNull()
                       ? image
                       : image.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    return {};
}

// The default icon is square, and its renditions give its shape without decoding the PNG
// (which would page in the PNG decoder for the start alone).
QSize iconSizeOf(const QString& iconPath) {
    const int edge = renditionEdges[0];
    if (iconPath == QLatin1String(LaunchSplash::defaultIconPath) &&
        QResource(QStringLiteral(":/splash/icon-%1-0.rgb32").arg(edge)).isValid()) {
        return {edge, edge};
    }
    return NamedImageReader(iconPath).size();
}

} // namespace

// The cover: the splash colour filling the window with the icon fitted and centred. The icon
// is read at its device size for each paint and freed at once: the cover repaints wherever the
// application starting beneath changes, and an icon held meanwhile would add its whole size to
// the peak memory of the start.
class LaunchSplash::Cover : public QWidget {
public:
    Cover(LaunchSplash* splash, const QString& iconPath)
        : QWidget(splash)
        , m_splash(splash)
        , m_iconPath(iconPath)
        , m_iconSize(iconSizeOf(iconPath)) {
        setObjectName(QStringLiteral("launch-splash"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Pointer input must not reach the application beneath.
        setAttribute(Qt::WA_NoMousePropagation);
        setAccessibleName(QString());
        // Keys come here, not to a control beneath, and go no further.
        setFocusPolicy(Qt::StrongFocus);
    }

    bool hasIcon() const { return m_iconSize.isValid() && !m_unreadable; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(palette::splash));
        if (!hasIcon()) {
            m_splash->coverPainted(false);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        const QSizeF fitted = QSizeF(m_iconSize).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QSize device = (fitted * ratio).toSize();
        if (device.isEmpty()) {
            m_splash->coverPainted(true);
            return;
        }
        // On whole device pixels, so the image is copied as it is, not resampled.
        const QPointF corner(std::floor((width() * ratio - device.width()) / 2) / ratio,
                             std::floor((height() * ratio - device.height()) / 2) / ratio);
        const bool defaultIcon = m_iconPath == QLatin1String(LaunchSplash::defaultIconPath) &&
                                 device.width() == device.height();
        if (defaultIcon && madeRendition(device.width())) {
            // Strip by strip, only where this paint reaches: the cover also repaints where the
            // application beneath changes, and one strip at a time is all it holds.
            const int edge = device.width();
            const QRect reached = event->region().boundingRect();
            for (int strip = 0; strip < stripCount(edge); ++strip) {
                const QPointF top(corner.x(), corner.y() + strip * stripRows / ratio);
                const int rows = std::min(stripRows, edge - strip * stripRows);
                if (!QRectF(top, QSizeF(edge, rows) / ratio).intersects(reached)) {
                    continue;
                }
                QImage part = unpackedStrip(edge, strip);
                if (part.isNull()) {
                    m_unreadable = true; // shows the field alone
                    m_splash->coverPainted(false);
                    return;
                }
                part.setDevicePixelRatio(ratio);
                painter.drawImage(top, part);
            }
            m_splash->coverPainted(true);
            return;
        }
        QImage icon = defaultIcon ? scaledRendition(device.width()) : QImage();
        if (icon.isNull()) {
            NamedImageReader reader(m_iconPath);
            reader.setScaledSize(device);
            icon = reader.read();
        }
        if (icon.isNull()) {
            m_unreadable = true; // shows the field alone
            m_splash->coverPainted(false);
            return;
        }
        icon.setDevicePixelRatio(ratio);
        painter.drawImage(corner, icon);
        m_splash->coverPainted(true);
    }

    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Tab included: there is nothing beneath to move to.
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }

private:
    LaunchSplash* m_splash;
    QString m_iconPath;
    QSize m_iconSize;
    bool m_unreadable = false;
};

namespace {

QAccessibleInterface* launchSplashAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::LaunchSplash") && object && object->isWidgetType()) {
        // Only the cover while it shows, so the application starting beneath is not announced.
        auto* splash = static_cast<LaunchSplash*>(object);
        return new ShieldedAccessible(splash, QAccessible::Client,
                                      [splash]() -> QWidget* { return splash->cover(); });
    }
    return nullptr;
}

} // namespace

LaunchSplash::LaunchSplash(QWidget* child, QWidget* parent, const QString& iconPath)
    : LaunchSplash(ChildFactory(), parent, iconPath) {
    adopt(child);
}

LaunchSplash::LaunchSplash(ChildFactory makeChild, QWidget* parent, const QString& iconPath)
    : QWidget(parent)
    , m_makeChild(std::move(makeChild)) {
    installAccessibleFactory<launchSplashAccessibleFactory>();
    initPosterResources();
    setObjectName(QStringLiteral("launch-splash-root"));
    m_cover = new Cover(this, iconPath);
    m_cover->setGeometry(rect());
    m_cover->setFocus();
    if (!m_cover->hasIcon()) {
        // Nothing to show: end at the next turn of the event loop.
        dismissAfter(std::chrono::milliseconds(0));
    }
}

void LaunchSplash::adopt(QWidget* child) {
    m_child = child;
    if (!m_child) {
        return;
    }
    m_child->setParent(this);
    m_child->setGeometry(rect());
    shieldChild(m_cover != nullptr);
    m_child->show();
    if (m_cover) {
        m_cover->raise();
    }
    emit childCreated(m_child);
}

QWidget* LaunchSplash::cover() const {
    return m_cover;
}

void LaunchSplash::shieldChild(bool shielded) {
    if (!m_child) {
        return;
    }
    m_child->setEnabled(!shielded);
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void LaunchSplash::ensureChild() {
    if (!m_makeChild) {
        return;
    }
    const ChildFactory makeChild = std::exchange(m_makeChild, {});
    adopt(makeChild());
}

void LaunchSplash::prepareChild() {
    if (!m_cover || m_preparePending) {
        return;
    }
    m_preparePending = true;
    QTimer::singleShot(0, this, &LaunchSplash::paintChildOutOfSight);
}

void LaunchSplash::paintChildOutOfSight() {
    m_preparePending = false;
    if (!m_cover || !m_child || m_child->size().isEmpty()) {
        return;
    }
    // Layouts asked for since the last change are settled first, as before a real frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Band by band into one small image: the painting is what counts, not the pixels, and a
    // whole-window image would only add to the peak memory.
    const qreal ratio = devicePixelRatioF();
    const int band = std::min(m_child->height(), scratchRows);
    MappedImage scratch((QSizeF(m_child->width(), band) * ratio).toSize(), ratio);
    for (int top = 0; top < m_child->height(); top += band) {
        m_child->render(&scratch.image(), QPoint(), QRegion(0, top, m_child->width(), band));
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

void LaunchSplash::coverPainted(bool withIcon) {
    // Without an icon there is nothing to wait for.
    dismissAfter(withIcon ? shownFor : std::chrono::milliseconds(0));
    if (m_makeChild && !m_childScheduled) {
        // After this frame has reached the screen.
        m_childScheduled = true;
        QTimer::singleShot(0, this, &LaunchSplash::ensureChild);
    }
}

void LaunchSplash::dismissAfter(std::chrono::milliseconds delay) {
    if (m_dismissTimer) {
        return; // the first call wins
    }
    m_dismissTimer = new QTimer(this);
    m_dismissTimer->setObjectName(QStringLiteral("splash-dismiss-timer"));
    m_dismissTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the icon must stay its full time.
    m_dismissTimer->setTimerType(Qt::PreciseTimer);
    m_dismissTimer->setInterval(delay);
    connect(m_dismissTimer, &QTimer::timeout, this, [this] {
        ensureChild();
        m_splashVisible = false;
        // Removed at once, without a fade; the deletion waits for the paint that asked.
        m_cover->hide();
        m_cover->deleteLater();
        m_cover = nullptr;
        shieldChild(false);
        emit dismissed();
    });
    m_dismissTimer->start();
}

} // namespace reedwise
