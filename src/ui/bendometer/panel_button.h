#pragma once

#include "ui/kit/focus_ring.h"

#include <QPushButton>

namespace reedwise {

// A push button of the Bendometer's panel and dialogs: Space and Enter press it, and keyboard
// focus shows the ring.
class PanelButton : public QPushButton {
    Q_OBJECT
public:
    PanelButton(const QString& key, const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FocusRingState m_ring;
};

} // namespace reedwise
