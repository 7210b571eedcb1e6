#pragma once

#include "ui/kit/keyboard_focus_ring.h"

#include <QAbstractButton>

namespace reedwise {

// A button of the kit: Enter and Return click it as Space does, and it knows whether its focus
// came from the keyboard, so that its paintEvent draws the focus ring only then.
class FocusRingButton : public KeyboardFocusRing<QAbstractButton> {
    Q_OBJECT
public:
    explicit FocusRingButton(QWidget* parent = nullptr);
};

} // namespace reedwise
