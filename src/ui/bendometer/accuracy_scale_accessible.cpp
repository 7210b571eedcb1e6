#include "ui/bendometer/accuracy_scale_accessible.h"

#include "ui/bendometer/accuracy_scale.h"
#include "ui/bendometer/bendometer_format.h"

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr double scaleEnd = 50.0; // cents either side of the centre

double rounded(double percent) {
    return std::round(percent * 100.0) / 100.0;
}

} // namespace

AccuracyScaleAccessible::AccuracyScaleAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Slider) {}

double AccuracyScaleAccessible::percentOf(double cents) {
    return 100.0 * (std::exp2(cents / 1200.0) - 1.0);
}

std::optional<double> AccuracyScaleAccessible::valueOf(std::optional<double> cents) {
    if (!cents) {
        return std::nullopt;
    }
    return rounded(percentOf(std::clamp(*cents, -scaleEnd, scaleEnd)));
}

const AccuracyScale* AccuracyScaleAccessible::scale() const {
    return static_cast<const AccuracyScale*>(widget());
}

void* AccuracyScaleAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State AccuracyScaleAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}

QString AccuracyScaleAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return formatPercent(valueOf(scale()->cents()));
    }
    return QAccessibleWidget::text(t);
}

QVariant AccuracyScaleAccessible::currentValue() const {
    const std::optional<double> value = valueOf(scale()->cents());
    return value ? QVariant(*value) : QVariant();
}

QVariant AccuracyScaleAccessible::maximumValue() const {
    return rounded(percentOf(scaleEnd));
}

QVariant AccuracyScaleAccessible::minimumValue() const {
    return rounded(percentOf(-scaleEnd));
}

QVariant AccuracyScaleAccessible::minimumStepSize() const {
    return 0.01;
}

QAccessibleInterface* accuracyScaleAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::AccuracyScale") && object && object->isWidgetType()) {
        return new AccuracyScaleAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace reedwise
