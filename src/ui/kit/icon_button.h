#pragma once

#include "ui/kit/keyboard_focus_ring.h"

#include <QToolButton>

namespace reedwise {

// A flat icon button on a round ground that darkens under the pointer and when pressed. It
// shows the keyboard-focus ring and is activated by Space, Enter and Return alike.
class IconButton : public KeyboardFocusRing<QToolButton> {
    Q_OBJECT
public:
    explicit IconButton(const QString& key, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace reedwise
