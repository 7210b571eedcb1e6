#include "ui/kit/focus_ring_button.h"

#include <QKeyEvent>

namespace reedwise {

FocusRingButton::FocusRingButton(QWidget* parent)
    : KeyboardFocusRing<QAbstractButton>(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace reedwise
