#pragma once

#include <QAccessibleWidget>

#include <optional>

namespace reedwise {

class AccuracyScale;

// The accuracy scale as a read-only slider whose value is the needle's deviation in percent
// of the nearest note's frequency, between the scale's ends (−50 and +50 cents); no value
// while no reading is live. A screen reader reads the needle from it.
class AccuracyScaleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccuracyScaleAccessible(QWidget* widget);

    // The deviation in percent of the frequency for a deviation in cents.
    static double percentOf(double cents);
    // The needle's value: the live cents, clamped to the scale, in percent.
    static std::optional<double> valueOf(std::optional<double> cents);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    const AccuracyScale* scale() const;
};

// The factory that gives every AccuracyScale its interface.
QAccessibleInterface* accuracyScaleAccessibleFactory(const QString& className, QObject* object);

} // namespace reedwise
