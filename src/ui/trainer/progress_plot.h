#pragma once

#include "trainer/practice_log.h"

#include <QList>
#include <QWidget>

namespace reedwise {

// Progress at one target as a painted plot: per day, the best hold (a line with dots) and the
// median hold (bars), in seconds, oldest day at the left.
class ProgressPlot : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPlot(QWidget* parent = nullptr);

    void setDays(QList<DailyProgress> days);
    const QList<DailyProgress>& days() const { return m_days; }

    static void paint(QPainter& painter, const QRectF& rect, const QList<DailyProgress>& days);

    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DailyProgress> m_days;
};

} // namespace reedwise
