#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace reedwise {

// The horizontal cent scale: a track, the in-tune zone (−5…+5 cents), the centre line and the
// needle at (W − 4) × p for p = (clamp(cents, −50, 50) + 50) / 100. The needle slides to a new
// place over 140 ms (ease-out), fades in over 70 ms while a reading is live and out over 360 ms
// after it vanished, staying where it last stood.
class AccuracyScale : public QWidget {
    Q_OBJECT
public:
    static constexpr int scaleHeight = 20;
    static constexpr int needleWidth = 4;
    static constexpr int slideMs = 140;
    static constexpr int fadeInMs = 70;
    static constexpr int fadeOutMs = 360;

    struct Reading {
        double cents = 0;
        QColor color;
    };

    explicit AccuracyScale(QWidget* parent = nullptr);

    // Stores the reading and starts the needle's animations; the paint follows.
    void setReading(std::optional<double> cents, QColor color);
    // The cents at either end of the track: 50 for the nearest note, 100 around a target.
    void setRange(double range);
    double range() const { return m_range; }

    std::optional<double> cents() const { return m_cents; }
    const std::optional<Reading>& lastReading() const { return m_lastReading; }
    // Where the needle stands now, 0..1 of the travel, and how opaque it is.
    double needlePosition() const { return m_position; }
    double needleOpacity() const { return m_opacity; }
    // The place the needle slides to.
    double targetPosition() const { return m_targetPosition; }
    bool needleDrawn() const { return m_needleShown && m_opacity > 0; }
    // The needle's left edge for the current width.
    double needleLeft() const { return (width() - needleWidth) * m_position; }
    // The pixels the needle covers where it stands now.
    QRect needleArea() const;
    const QVariantAnimation& slideAnimation() const { return m_slide; }
    const QVariantAnimation& fadeAnimation() const { return m_fade; }

    static double positionOf(double cents, double range = 50);

    QSize sizeHint() const override { return {200, scaleHeight}; }
    QSize minimumSizeHint() const override { return {0, scaleHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(QVariantAnimation& animation, double from, double to, int ms);
    // The needle's colour: the reading's, or while it fades out the last reading's.
    QColor shownColor() const;

    std::optional<double> m_cents;
    double m_range = 50;
    QColor m_color;
    std::optional<Reading> m_lastReading;
    bool m_needleShown = false;
    double m_position = 0.5;
    double m_targetPosition = 0.5;
    double m_opacity = 0;
    double m_targetOpacity = 0;
    QVariantAnimation m_slide;
    QVariantAnimation m_fade;
};

} // namespace reedwise
