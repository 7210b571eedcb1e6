/*
 * Derives one scale factor from two font sizes, comparing points with points or pixels with pixels
 * and never one unit with the other.
 */
#include "ui/theme/text_scale.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace reedwise {

double systemTextScale() {
    const QFont current = QGuiApplication::font();
    const QFont platform = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    double ratio = 1.0;
    // Qt reports -1 for the unit a font was not set in, so both sizes must be positive. 15 pt over
    // 10 pt gives 1.5.
    if (current.pointSizeF() > 0 && platform.pointSizeF() > 0) {
        ratio = current.pointSizeF() / platform.pointSizeF();
    } else if (current.pixelSize() > 0 && platform.pixelSize() > 0) {
        ratio = double(current.pixelSize()) / platform.pixelSize();
    }
    return ratio > 0 ? ratio : 1.0;
}

} // namespace reedwise
