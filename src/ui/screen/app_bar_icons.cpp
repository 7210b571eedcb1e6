#include "ui/screen/app_bar_icons.h"

#include "presentation/palette.h"
#include "ui/kit/vector_images.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <algorithm>

namespace reedwise {

namespace {

// The build-time rendition, or a null image where none was made.
QImage madeRendition(AppBarIcon icon, QColor color, QSize deviceSize, bool disabled) {
    const int edge = deviceSize.width();
    if (color != QColor::fromRgba(palette::ink) || deviceSize.height() != edge ||
        std::find(std::begin(appBarIconEdges), std::end(appBarIconEdges), edge) ==
            std::end(appBarIconEdges)) {
        return {};
    }
    const QResource resource(QStringLiteral(":/app-bar-icons/") +
                             appBarIconRenditionName(icon, edge, disabled));
    QByteArray pixels = resource.uncompressedData();
    if (pixels.size() != qsizetype(edge) * edge * 4) {
        return {};
    }
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < edge; ++row) {
        std::copy_n(pixels.constData() + qsizetype(row) * edge * 4, edge * 4,
                    reinterpret_cast<char*>(image.scanLine(row)));
    }
    return image;
}

class AppBarIconEngine : public QIconEngine {
public:
    AppBarIconEngine(AppBarIcon icon, QColor color)
        : m_icon(icon)
        , m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap shown = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), shown);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const bool disabled = mode == QIcon::Disabled;
        // The bar shows one or two of them again and again.
        for (const Kept& kept : m_kept) {
            if (kept.size == size && kept.disabled == disabled) {
                return kept.pixmap;
            }
        }
        QImage image = madeRendition(m_icon, m_color, size, disabled);
        if (image.isNull()) {
            if (VectorImages* images = vectorImages()) {
                image = paintAppBarIcon(*images, m_icon, m_color, size, disabled);
            } else {
                // Without the module only the made sizes show; the button keeps its name.
                image = QImage(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
            }
        }
        const QPixmap pixmap = QPixmap::fromImage(std::move(image));
        if (m_kept.size() == 2) {
            m_kept.removeLast();
        }
        m_kept.prepend({size, disabled, pixmap});
        return pixmap;
    }

    QIconEngine* clone() const override { return new AppBarIconEngine(m_icon, m_color); }

private:
    struct Kept {
        QSize size;
        bool disabled = false;
        QPixmap pixmap;
    };
    AppBarIcon m_icon;
    QColor m_color;
    QList<Kept> m_kept;
};

} // namespace

QIcon appBarIcon(AppBarIcon icon, QColor color) {
    return QIcon(new AppBarIconEngine(icon, color));
}

} // namespace reedwise
