#pragma once

#include "ui/kit/focus_ring.h"

#include <QAbstractButton>

namespace reedwise {

// A button of the kit: Enter and Return click it as Space does, and it knows whether its focus
// came from the keyboard, so that its paintEvent draws the focus ring only then.
class FocusRingButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FocusRingButton(QWidget* parent = nullptr);

protected:
    // True while the button has the keyboard's focus: paint the ring.
    bool showsFocusRing() const { return hasFocus() && m_focusRing.visible(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FocusRingState m_focusRing;
};

} // namespace reedwise
