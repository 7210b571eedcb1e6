#pragma once

#include <QAccessibleWidget>

namespace reedwise {

class PianoKeyboard;

// The painted keyboard as an accessible group whose children are its keys.
class PianoKeyboardAccessible : public QAccessibleWidget {
public:
    explicit PianoKeyboardAccessible(PianoKeyboard* keyboard);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    PianoKeyboard* keyboard() const;
};

} // namespace reedwise
