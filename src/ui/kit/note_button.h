#pragma once

#include "ui/kit/note_press.h"

#include <QAbstractButton>

#include <functional>

namespace reedwise {

// A button that sounds its note at pointer down, sustains it on a long press and releases it
// when the long press ends or the pointer is cancelled. A tap plays once; keyboard or
// accessibility activation plays a short note. Its child view fills it and is drawn over the
// press effect. The button is announced as one node: its child is not announced separately.
class NoteButton : public QAbstractButton {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    NoteButton(Callback onPlay, Callback onSustain, Callback onRelease, qreal radius,
               QWidget* child, const QString& key, QWidget* parent = nullptr);

    bool pointerPressed() const { return m_press.pointerPressed(); }
    bool longPressActive() const { return m_press.longPressActive(); }
    qreal radius() const { return m_radius; }
    QWidget* child() const { return m_child; }

    // The press-and-hold interval after which a press counts as a long press.
    static int longPressInterval();

    // The pointer went away without a release (grab lost, window left, view hidden).
    void cancelPointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    NotePress m_press;
    qreal m_radius;
    QWidget* m_child;
    bool m_releasingPointer = false;
};

} // namespace reedwise
