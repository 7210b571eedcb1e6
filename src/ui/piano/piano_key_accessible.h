/*
 * Lets a screen reader reach a key that has no widget or QObject of its own.
 * PianoKeyboard::keyInterface creates one object per key, all at once, and registers them with
 * Qt's accessibility cache, which owns them. They are deleted through that cache when the range or
 * key count changes, or when the keyboard is destroyed.
 */
#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace reedwise {

class PianoKeyboard;

// One key of the painted keyboard as an accessible button: its label, its place on the screen
// and a press action that plays the short note. It has no children.
class PianoKeyAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index must not be negative: indexOfKeyInterface checks only its upper bound.
    PianoKeyAccessible(PianoKeyboard* keyboard, int index);

    const PianoKeyboard* keyboard() const { return m_keyboard; }
    int index() const { return m_index; }

    bool isValid() const override;
    // With no object to look the interface up by, the keyboard finds it through the id it got on
    // registering.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    // The action base sits at its own address, so it must be cast to its own type before becoming
    // a void pointer.
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Turns null once the keyboard is gone, so keyboard() can return null.
    QPointer<PianoKeyboard> m_keyboard;
    // Position in the keyboard's key list, not a pitch; it stays valid while only labels or fills
    // change.
    int m_index;
};

} // namespace reedwise
