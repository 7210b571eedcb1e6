#include "ui/screen/screen_view.h"

#include "ui/kit/accessible_factory.h"
#include "ui/kit/shielded_accessible.h"

#include <QAccessible>

namespace reedwise {

namespace {

QAccessibleInterface* screenViewAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::ScreenView") && object && object->isWidgetType()) {
        auto* view = static_cast<ScreenView*>(object);
        return new ShieldedAccessible(view, QAccessible::Client,
                                      [view]() -> QWidget* { return view->shield(); });
    }
    return nullptr;
}

} // namespace

ScreenView::ScreenView(QWidget* parent)
    : QWidget(parent) {
    installAccessibleFactory<screenViewAccessibleFactory>();
}

void ScreenView::setShield(QWidget* shield) {
    m_shield = shield;
    // Screen readers read the children again.
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

QWidget* ScreenView::shield() const {
    return m_shield && m_shield->isVisible() ? m_shield.data() : nullptr;
}

} // namespace reedwise
