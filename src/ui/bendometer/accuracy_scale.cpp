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
    // A step repaints where the needle was and where it is: the rest of the scale stays.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double position = value.toDouble();
        if (position != m_position) {
            const QRect before = needleArea();
            m_position = position;
            update(before.united(needleArea()));
        }
    });
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double opacity = value.toDouble();
        if (opacity != m_opacity) {
            m_opacity = opacity;
            update(needleArea());
        }
    });
}

QRect AccuracyScale::needleArea() const {
    return QRectF(needleLeft(), 0, needleWidth, scaleHeight).toAlignedRect().adjusted(-1, 0, 1, 0);
}

double AccuracyScale::positionOf(double cents, double range) {
    return (std::clamp(cents, -range, range) + range) / (2 * range);
}

void AccuracyScale::setRange(double range) {
    if (range == m_range || !(range > 0)) {
        return;
    }
    m_range = range;
    // The needle stands anew on the new scale instead of sliding there.
    m_needleShown = false;
    update();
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
    const bool drawnBefore = needleDrawn();
    const QRect areaBefore = needleArea();
    const QColor colorBefore = shownColor();
    const double opacityBefore = m_opacity;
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
    std::optional<double> value = cents;
    if (!value && m_lastReading) {
        value = m_lastReading->cents;
    }
    if (value) {
        const double target = positionOf(*value, m_range);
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
    // A slide or fade shows itself step by step; at once only what changed where it stands.
    if (needleDrawn() != drawnBefore || needleArea() != areaBefore || shownColor() != colorBefore ||
        m_opacity != opacityBefore) {
        update(areaBefore.united(needleArea()));
    }
}

QColor AccuracyScale::shownColor() const {
    return m_cents || !m_lastReading ? m_color : m_lastReading->color;
}

void AccuracyScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double w = width();
    painter.fillRect(QRectF(0, 8, w, 4), QColor::fromRgba(palette::hairline));
    // The in-tune zone is ±5 cents on either range.
    const double zone = 5 / m_range;
    painter.fillRect(QRectF((0.5 - zone / 2) * w, 5, zone * w, 10),
                     QColor::fromRgba(palette::accuracyInTuneZone));
    painter.fillRect(QRectF((w - 1) / 2, 3, 1, scaleHeight - 6), QColor::fromRgba(palette::ink));
    if (!needleDrawn()) {
        return;
    }
    painter.setOpacity(std::clamp(m_opacity, 0.0, 1.0));
    painter.fillRect(QRectF(needleLeft(), 0, needleWidth, scaleHeight), shownColor());
}

} // namespace reedwise
