#pragma once

#include "ui/kit/focus_ring.h"

#include <QToolButton>

namespace reedwise {

// A flat icon button that shows the keyboard-focus ring and is activated by Space, Enter and
// Return alike.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    explicit IconButton(const QString& key, QWidget* parent = nullptr);

    bool showsFocusRing() const { return hasFocus() && m_focusRing.visible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    FocusRingState m_focusRing;
};

} // namespace reedwise
