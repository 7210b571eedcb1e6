#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

namespace reedwise {

// The press behaviour of a note control, apart from any widget: the note sounds at pointer
// down, a long press sustains it, the end of a long press or a cancelled pointer releases it,
// and a tap plays once. Activation without a pointer (keyboard, accessibility) plays a short
// note. Shared by the diagram's note buttons and the painted piano keys.
class NotePress : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    NotePress(Callback onPlay, Callback onSustain, Callback onRelease, QObject* parent = nullptr);

    bool pointerPressed() const { return m_pointerPressed; }
    bool longPressActive() const { return m_longPressActive; }

    // The pointer went down at position; a press held for longPressMs becomes a long press.
    void pointerDown(QPointF position, int longPressMs);
    // Moving away before the long press counts cancels the tap and the long press; the short
    // note started at pointer down plays on.
    void pointerMoved(QPointF position);
    // The pointer came up. True when it ended a long press (and released the note); a tap
    // that follows is recognised with activated(true).
    bool pointerUp();
    // A tap was recognised; fromPointer when it ends a pointer's press, which already played
    // at pointer down.
    void activated(bool fromPointer);
    // The pointer went away without a release (grab lost, window left, view hidden).
    void cancel();
    // Events after which the pointer of a press cannot come back up on its control.
    static bool cancelsPointer(QEvent::Type type);

private:
    void longPressStarted();

    Callback m_onPlay;
    Callback m_onSustain;
    Callback m_onRelease;
    QTimer m_longPressTimer;
    QPointF m_pressPosition;
    bool m_pointerPressed = false;
    bool m_longPressActive = false;
};

} // namespace reedwise
