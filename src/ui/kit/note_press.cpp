/*
 * Keeps one press as two flags and a single-shot timer, and calls the play, sustain and release
 * callbacks as they change. If the press still stands when the timer fires, the note is sustained,
 * and from then on pointerUp() or cancel() must release it. A plain tap releases nothing: its
 * short note runs out.
 */
#include "ui/kit/note_press.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace reedwise {

NotePress::NotePress(Callback onPlay, Callback onSustain, Callback onRelease, QObject* parent)
    : QObject(parent)
    , m_onPlay(std::move(onPlay))
    , m_onSustain(std::move(onSustain))
    , m_onRelease(std::move(onRelease)) {
    m_longPressTimer.setSingleShot(true);
    connect(&m_longPressTimer, &QTimer::timeout, this, &NotePress::longPressStarted);
}

void NotePress::pointerDown(QPointF position, int longPressMs) {
    // The note starts at the moment of touch, not at release.
    m_pointerPressed = true;
    m_longPressActive = false;
    m_pressPosition = position;
    m_longPressTimer.start(longPressMs);
    if (m_onPlay) {
        m_onPlay();
    }
}

void NotePress::pointerMoved(QPointF position) {
    if (m_longPressTimer.isActive() && (position - m_pressPosition).manhattanLength() >
                                           QGuiApplication::styleHints()->startDragDistance()) {
        // With the flag cleared too, a later cancel() finds no press and does not cut the short
        // note off.
        m_longPressTimer.stop();
        m_pointerPressed = false;
    }
}

bool NotePress::pointerUp() {
    m_longPressTimer.stop();
    // Read before the flags are cleared, and they are cleared before the callback runs, so a
    // callback that asks finds the press over.
    const bool endedLongPress = m_longPressActive;
    m_longPressActive = false;
    m_pointerPressed = false;
    if (endedLongPress && m_onRelease) {
        m_onRelease();
    }
    return endedLongPress;
}

void NotePress::activated(bool fromPointer) {
    // A pointer's tap played at pointer down (or was cancelled by moving away): only an
    // activation without a pointer plays here.
    const bool played = fromPointer || m_pointerPressed;
    m_pointerPressed = false;
    if (!played && m_onPlay) {
        m_onPlay();
    }
}

void NotePress::longPressStarted() {
    if (!m_pointerPressed) {
        return;
    }
    m_longPressActive = true;
    if (m_onSustain) {
        m_onSustain();
    }
}

void NotePress::cancel() {
    // False after a finished tap or an earlier cancel, so repeated calls release once.
    const bool wasPressed = m_pointerPressed || m_longPressActive;
    m_longPressTimer.stop();
    m_pointerPressed = false;
    m_longPressActive = false;
    if (wasPressed && m_onRelease) {
        m_onRelease();
    }
}

bool NotePress::cancelsPointer(QEvent::Type type) {
    return type == QEvent::UngrabMouse || type == QEvent::WindowDeactivate ||
           type == QEvent::TouchCancel;
}

} // namespace reedwise
