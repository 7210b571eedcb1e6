#pragma once

#include "ui/kit/focus_ring.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace reedwise {

// Any Qt button with the kit's keyboard behaviour: Enter and Return click it as Space does
// (a checkable one toggles, one path for every way of pressing it), and it knows whether its
// focus came from the keyboard, so that its paintEvent draws the ring only then.
template <typename Button> class KeyboardFocusRing : public Button {
public:
    using Button::Button;

    bool showsFocusRing() const { return this->hasFocus() && m_focusRing.visible(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (m_focusRing.keyUsed()) {
            this->update();
        }
        if (activatesLikeSpace(*event)) {
            event->accept();
            this->click();
            return;
        }
        Button::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        Button::focusInEvent(event);
        m_focusRing.focusIn(*event);
        this->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        Button::focusOutEvent(event);
        m_focusRing.focusOut(*event);
        this->update();
    }

private:
    FocusRingState m_focusRing;
};

} // namespace reedwise
