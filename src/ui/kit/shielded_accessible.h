#pragma once

#include <QAccessibleWidget>
#include <QWidget>

#include <functional>

namespace reedwise {

// A container as screen readers see it while something modal covers it (the launch splash's
// cover, a sheet over the screen): only the shield, so what lies beneath is not announced. With
// no shield it is the plain widget.
class ShieldedAccessible : public QAccessibleWidget {
public:
    using Shield = std::function<QWidget*()>;

    ShieldedAccessible(QWidget* widget, QAccessible::Role role, Shield shield);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    Shield m_shield;
};

} // namespace reedwise
