#pragma once

#include "trainer/attempt_score.h"
#include "ui/kit/focus_ring.h"

#include <QList>
#include <QWidget>

#include <chrono>

namespace reedwise {

// The heard pitch over the last seconds as a painted plot: cents from the target upwards
// (±100), the ±5 c band shaded, gaps where no pitch was heard, the newest reading at the
// right edge. Space freezes and resumes it (so does setFrozen); frozen, it keeps what it showed.
class PitchTraceView : public QWidget {
    Q_OBJECT
public:
    static constexpr double range = 100;
    static constexpr std::chrono::milliseconds span{8000};

    explicit PitchTraceView(QWidget* parent = nullptr);

    // The readings, oldest first, up to now; ignored while frozen.
    void setTrace(const QList<PitchSample>& trace, std::chrono::milliseconds now);
    void setFrozen(bool frozen);
    bool frozen() const { return m_frozen; }
    const QList<PitchSample>& trace() const { return m_trace; }
    std::chrono::milliseconds now() const { return m_now; }

    static void paint(QPainter& painter, const QRectF& rect, const QList<PitchSample>& trace,
                      std::chrono::milliseconds now);
    // The plot as a file: PNG or SVG by the name's suffix. False when it could not be written.
    bool save(const QString& path) const;

    QSize sizeHint() const override { return {480, 180}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

signals:
    void frozenChanged(bool frozen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QList<PitchSample> m_trace;
    std::chrono::milliseconds m_now{0};
    bool m_frozen = false;
    FocusRingState m_focusRing;
};

} // namespace reedwise
