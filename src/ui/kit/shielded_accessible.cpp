/*
 * Answers the accessibility tree's child queries for a widget by asking the shield callback anew
 * each time, so a cover that comes or goes needs no notice here. While it returns a widget, the
 * count, lookup, index and hit test agree on that one child at index 0; otherwise they defer to
 * QAccessibleWidget. The callback must be callable, as it is run unchecked.
 */
#include "ui/kit/shielded_accessible.h"

namespace reedwise {

ShieldedAccessible::ShieldedAccessible(QWidget* widget, QAccessible::Role role, Shield shield)
    : QAccessibleWidget(widget, role)
    , m_shield(std::move(shield)) {}

int ShieldedAccessible::childCount() const {
    return m_shield() ? 1 : QAccessibleWidget::childCount();
}

QAccessibleInterface* ShieldedAccessible::child(int index) const {
    if (QWidget* shield = m_shield()) {
        return index == 0 ? QAccessible::queryAccessibleInterface(shield) : nullptr;
    }
    return QAccessibleWidget::child(index);
}

int ShieldedAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (QWidget* shield = m_shield()) {
        return child && child->object() == shield ? 0 : -1;
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* ShieldedAccessible::childAt(int x, int y) const {
    if (QWidget* shield = m_shield()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(shield);
        return node && node->rect().contains(x, y) ? node : nullptr;
    }
    return QAccessibleWidget::childAt(x, y);
}

} // namespace reedwise
