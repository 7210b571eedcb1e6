#include "ui/screen/app_bar_artwork.h"

#include "ui/kit/vector_images.h"

#include <QPainter>

namespace reedwise {

namespace {

// Artwork on a 24 x 24 grid, stroked in "currentColor".
const char* artwork(AppBarIcon icon) {
    switch (icon) {
    case AppBarIcon::backArrow:
        return R"(<path d="M20 12H5M11 5l-7 7 7 7" fill="none" stroke="currentColor"
                  stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case AppBarIcon::equalizer:
        return R"(<g stroke="currentColor" stroke-width="2.4" stroke-linecap="round">
                  <line x1="4" y1="10" x2="4" y2="14"/><line x1="8" y1="6" x2="8" y2="18"/>
                  <line x1="12" y1="3" x2="12" y2="21"/><line x1="16" y1="7" x2="16" y2="17"/>
                  <line x1="20" y1="10" x2="20" y2="14"/></g>)";
    case AppBarIcon::speakerOn:
        return R"(<g fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"
                  stroke-linecap="round"><path d="M3 9h4l5-4v14l-5-4H3z"/>
                  <path d="M15.5 8.5a5 5 0 0 1 0 7"/><path d="M18.5 5.5a9 9 0 0 1 0 13"/></g>)";
    case AppBarIcon::speakerOff:
        return R"(<g fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round"
                  stroke-linecap="round"><path d="M3 9h4l5-4v14l-5-4H3z"/>
                  <line x1="15.5" y1="9" x2="21.5" y2="15"/><line x1="21.5" y1="9" x2="15.5" y2="15"/>
                  </g>)";
    case AppBarIcon::tune:
        return R"(<g fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round">
                  <line x1="3" y1="6" x2="21" y2="6"/><line x1="3" y1="12" x2="21" y2="12"/>
                  <line x1="3" y1="18" x2="21" y2="18"/></g>
                  <g fill="currentColor"><rect x="13" y="3.5" width="3" height="5" rx="1"/>
                  <rect x="6" y="9.5" width="3" height="5" rx="1"/>
                  <rect x="15" y="15.5" width="3" height="5" rx="1"/></g>)";
    case AppBarIcon::harmonicaTab:
        // A harmonica's comb seen from the front, its holes, and a line of tab below.
        return R"(<g fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round">
                  <rect x="2" y="5" width="20" height="9" rx="2"/>
                  <line x1="5" y1="19" x2="9" y2="19"/><line x1="12" y1="19" x2="19" y2="19"/></g>
                  <g fill="currentColor"><rect x="5" y="8" width="2.5" height="3"/>
                  <rect x="9.5" y="8" width="2.5" height="3"/>
                  <rect x="14" y="8" width="2.5" height="3"/></g>)";
    }
    return "";
}

const char* fileName(AppBarIcon icon) {
    switch (icon) {
    case AppBarIcon::backArrow:
        return "back-arrow";
    case AppBarIcon::equalizer:
        return "equalizer";
    case AppBarIcon::speakerOn:
        return "speaker-on";
    case AppBarIcon::speakerOff:
        return "speaker-off";
    case AppBarIcon::tune:
        return "tune";
    case AppBarIcon::harmonicaTab:
        return "harmonica-tab";
    }
    return "";
}

} // namespace

QImage paintAppBarIcon(VectorImages& images, AppBarIcon icon, QColor color, QSize deviceSize,
                       bool disabled) {
    QByteArray svg = QByteArrayLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">)");
    svg += QByteArray(artwork(icon)).replace("currentColor", color.name().toLatin1());
    svg += "</svg>";
    QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (disabled) {
        painter.setOpacity(0.38);
    }
    images.drawSvg(svg, painter, QRectF(QPointF(), QSizeF(deviceSize)));
    return image;
}

QString appBarIconRenditionName(AppBarIcon icon, int edge, bool disabled) {
    return QStringLiteral("%1-%2%3.argb32")
        .arg(QLatin1String(fileName(icon)))
        .arg(edge)
        .arg(disabled ? QStringLiteral("-disabled") : QString());
}

} // namespace reedwise
