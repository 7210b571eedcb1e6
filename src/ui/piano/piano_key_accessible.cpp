/*
 * Presents one piano key, which is no widget of its own, as an accessible node under the keyboard.
 * It stores only the keyboard and an index, and reads label, place and state live on each query.
 * Answers that depend on the key first check that the keyboard exists and still has that index,
 * because a node can outlast either.
 */
#include "ui/piano/piano_key_accessible.h"

#include "ui/piano/piano_keyboard.h"

#include <QWindow>

namespace reedwise {

PianoKeyAccessible::PianoKeyAccessible(PianoKeyboard* keyboard, int index)
    : m_keyboard(keyboard)
    , m_index(index) {}

bool PianoKeyAccessible::isValid() const {
    return m_keyboard && m_index < m_keyboard->keyCount();
}

QWindow* PianoKeyAccessible::window() const {
    if (!m_keyboard) {
        return nullptr;
    }
    const QWidget* top = m_keyboard->window();
    // The handle is null until the top-level widget has a native window.
    return top ? top->windowHandle() : nullptr;
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
PianoKeyAccessible::relations(QAccessible::Relation) const {
    return {};
}

QAccessibleInterface* PianoKeyAccessible::parent() const {
    return m_keyboard ? QAccessible::queryAccessibleInterface(m_keyboard.data()) : nullptr;
}

QString PianoKeyAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) {
        return {};
    }
    return m_keyboard->key(m_index).accessibleLabel;
}

QRect PianoKeyAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    // Rounds outwards to whole pixels so the whole key is covered: a key from x 10.4 to 30.7
    // becomes 10 to 31, 21 wide.
    const QRect local = m_keyboard->keyRect(m_index).toAlignedRect();
    return QRect(m_keyboard->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State PianoKeyAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    // Focus belongs to the keyboard widget, so a key counts as focused only while the keyboard has
    // it and points at this index.
    state.focused = m_keyboard->hasFocus() && m_keyboard->focusedKey() == m_index;
    state.disabled = !m_keyboard->isEnabled();
    state.invisible = !m_keyboard->isVisible();
    return state;
}

void* PianoKeyAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) {
        // The cast picks the action interface's part of the object; a bare this would lose that
        // offset once turned into void*.
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

QStringList PianoKeyAccessible::actionNames() const {
    return {pressAction()};
}

void PianoKeyAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() && isValid() && m_keyboard->isEnabled()) {
        m_keyboard->activateKey(m_index);
    }
}

} // namespace reedwise
