#include "host/window_size.h"

#include <algorithm>
#include <cmath>

namespace reedwise {

QSizeF defaultWindowSize(const QRectF& bounds) {
    const double u = std::min(bounds.height() * 0.25, std::min(bounds.width() / 3.0, 180.0));
    return {3.0 * u, 4.0 * u};
}

std::optional<QSizeF> parseSavedWindowSize(const QVariant& saved) {
    // The INI store gives numbers back as text, so a list of strings is accepted as long as
    // every element reads as a number.
    const int type = saved.metaType().id();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList) {
        return std::nullopt;
    }
    const QVariantList list = saved.toList();
    if (list.size() != 2) {
        return std::nullopt;
    }
    double values[2];
    for (int i = 0; i < 2; ++i) {
        const QVariant& element = list[i];
        const int elementType = element.metaType().id();
        if (elementType == QMetaType::QVariantList || elementType == QMetaType::QStringList ||
            elementType == QMetaType::Bool) {
            return std::nullopt;
        }
        bool ok = false;
        values[i] = element.toDouble(&ok);
        if (!ok || !std::isfinite(values[i]) || values[i] <= 0) {
            return std::nullopt;
        }
    }
    return QSizeF(values[0], values[1]);
}

QRectF initialWindowFrame(const QRectF& bounds, const QVariant& saved) {
    QSizeF size = defaultWindowSize(bounds);
    if (const auto savedSize = parseSavedWindowSize(saved)) {
        size = QSizeF(std::min(savedSize->width(), bounds.width()),
                      std::min(savedSize->height(), bounds.height()));
    }
    const QPointF origin = bounds.center() - QPointF(size.width() / 2.0, size.height() / 2.0);
    return {origin, size};
}

} // namespace reedwise
