#include "ui/bendometer/accuracy_scale.h"

#include "presentation/palette.h"
#include "ui/bendometer/accuracy_scale_accessible.h"
#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

// The standard ease-out: cubic Bézier (0, 0) (0.58, 1) (1, 1).
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

AccuracyScale::AccuracyScale(QWidget* parent)
    : QWidget(parent) {
    installAccessibleFactory<accuracyScaleAccessibleFactory>();
    setObjectName(QStringLiteral("pitch-accuracy-scale"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(scaleHeight);
    m_slide.setEasingCurve(easeOut());
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
}

double AccuracyScale::positionOf(double cents) {
    return (std::clamp(cents, -50.0, 50.0) + 50.0) / 100.0;
}

void AccuracyScale::animateTo(QVariantAnimation& animation, double from, double to, int ms) {
    animation.stop();
    animation.setDuration(ms);
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.start();
}

void AccuracyScale::setReading(std::optional<double> cents, QColor color) {
    if (cents && !std::isfinite(*cents)) {
        cents.reset();
    }
    if (!cents && m_cents) {
        m_lastReading = Reading{*m_cents, m_color};
    }
    const bool valueChanged = cents != m_cents;
    m_cents = cents;
    if (valueChanged && QAccessible::isActive()) {
        const std::optional<double> value = AccuracyScaleAccessible::valueOf(cents);
        QAccessibleValueChangeEvent event(this, value ? QVariant(*value) : QVariant());
        QAccessible::updateAccessibility(&event);
    }
    m_color = color;
    const std::optional<double> value = cents ? cents
                                        : m_lastReading
                                            ? std::optional<double>(m_lastReading->cents)
                                            : std::nullopt;
    if (value) {
        const double target = positionOf(*value);
        const double opacity = cents ? 1.0 : 0.0;
        if (!m_needleShown) {
            // The first needle stands at once, fully opaque.
            m_needleShown = true;
            m_slide.stop();
            m_fade.stop();
            m_position = m_targetPosition = target;
            m_opacity = m_targetOpacity = opacity;
        } else {
            if (target != m_targetPosition) {
                m_targetPosition = target;
                animateTo(m_slide, m_position, target, slideMs);
            }
            if (opacity != m_targetOpacity) {
                m_targetOpacity = opacity;
                animateTo(m_fade, m_opacity, opacity, cents ? fadeInMs : fadeOutMs);
            }
        }
    }
    update();
}

void AccuracyScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width();
    painter.fillRect(QRectF(0, 8, w, 4), QColor::fromRgba(palette::hairline));
    painter.fillRect(QRectF(0.45 * w, 5, 0.1 * w, 10),
                     QColor::fromRgba(palette::accuracyInTuneZone));
    painter.fillRect(QRectF((w - 1) / 2, 3, 1, scaleHeight - 6), QColor::fromRgba(palette::ink));
    if (!needleDrawn()) {
        return;
    }
    const QColor color = m_cents || !m_lastReading ? m_color : m_lastReading->color;
    painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    painter.fillRect(QRectF(needleLeft(), 0, needleWidth, scaleHeight), color);
}

} // namespace reedwise
