#include "ui/diagram/note_cell_look.h"

#include "presentation/palette.h"

namespace reedwise {

QColor NoteCellLook::ringColor() const {
    if (meterNote || !accent) {
        return QColor::fromRgba(valved && !meterNote ? palette::valvedBendRing : palette::white);
    }
    return *accent;
}

QColor NoteCellLook::outlineColor() const {
    if (bend || !accent) {
        return Qt::transparent;
    }
    return *accent;
}

QColor NoteCellLook::labelColor() const {
    return QColor::fromRgba(meterNote ? palette::white : palette::text);
}

} // namespace reedwise
