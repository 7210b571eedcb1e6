#pragma once

#include "ui/kit/keyboard_focus_ring.h"

#include <QPushButton>

namespace reedwise {

// A push button of the Bendometer's panel and dialogs: Space and Enter press it, and keyboard
// focus shows the ring.
class PanelButton : public KeyboardFocusRing<QPushButton> {
    Q_OBJECT
public:
    PanelButton(const QString& key, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace reedwise
