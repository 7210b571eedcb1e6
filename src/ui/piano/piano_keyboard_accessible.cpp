/*
 * Presents the painted piano to assistive tools by answering their questions from the keyboard
 * widget, which supplies the key nodes, their indexes and the focused key, so no state is kept
 * here.
 */
#include "ui/piano/piano_keyboard_accessible.h"

#include "ui/piano/piano_keyboard.h"

namespace reedwise {

PianoKeyboardAccessible::PianoKeyboardAccessible(PianoKeyboard* keyboard)
    : QAccessibleWidget(keyboard, QAccessible::Grouping) {}

PianoKeyboard* PianoKeyboardAccessible::keyboard() const {
    return static_cast<PianoKeyboard*>(widget());
}

int PianoKeyboardAccessible::childCount() const {
    return keyboard()->keyCount();
}

QAccessibleInterface* PianoKeyboardAccessible::child(int index) const {
    return keyboard()->keyInterface(index);
}

int PianoKeyboardAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return keyboard()->indexOfKeyInterface(child);
}

QAccessibleInterface* PianoKeyboardAccessible::childAt(int x, int y) const {
    // Tools ask in screen coordinates, while keyAt() works in the widget's own.
    const QPoint local = keyboard()->mapFromGlobal(QPoint(x, y));
    return keyboard()->keyInterface(keyboard()->keyAt(local));
}

QAccessibleInterface* PianoKeyboardAccessible::focusChild() const {
    // Without keyboard focus no key may be reported as focused, though focusedKey() is still
    // remembered.
    if (!keyboard()->hasFocus()) {
        return nullptr;
    }
    return keyboard()->keyInterface(keyboard()->focusedKey());
}

} // namespace reedwise
