/*
 * Draws one bar and one line point per day over axes scaled to the longest best hold. setDays
 * replaces the list and schedules a repaint, and paintEvent passes the list to the static paint.
 * Bars are painted while the line's path is still being collected; the line and its dots follow
 * afterwards, so they lie over the bars. Each list entry gets an equal slot in list order, so
 * calendar days without an entry leave no gap.
 */
#include "ui/trainer/progress_plot.h"

#include "presentation/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reedwise {

ProgressPlot::ProgressPlot(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("progress-plot"));
    // Holds only because paint fills the whole rect first, also when there are no days.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ProgressPlot::setDays(QList<DailyProgress> days) {
    m_days = std::move(days);
    update();
}

void ProgressPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_days);
}

void ProgressPlot::paint(QPainter& painter, const QRectF& rect, const QList<DailyProgress>& days) {
    painter.save();
    painter.fillRect(rect, QColor::fromRgba(palette::white));
    // The left margin holds the axis labels, 32 wide, and the bottom one the dates, which start 4
    // below the axis and are 14 high.
    const QRectF plot = rect.adjusted(36, 10, -10, -22);
    painter.setPen(QPen(QColor::fromRgba(palette::trainerGrid), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // Without days the bare axes remain; going on would divide by zero for the slot width.
    if (days.isEmpty()) {
        painter.restore();
        return;
    }
    // Starting at one second keeps the scale above zero even when the holds are all 0.
    qint64 longest = 1000;
    for (const DailyProgress& day : days) {
        longest = std::max<qint64>(longest, day.bestHold.count());
    }
    // Whole seconds up the axis.
    const double seconds = std::ceil(double(longest) / 1000.0);
    // A longest hold of 2300 ms gives an axis of 3 s, so that hold reaches about 77% of the plot's
    // height.
    const auto yOf = [&](std::chrono::milliseconds hold) {
        return plot.bottom() - double(hold.count()) / (seconds * 1000.0) * plot.height();
    };
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(palette::text));
    // The label boxes are 12 high and start 6 above their axis end, which centres the text on it.
    painter.drawText(QRectF(rect.left(), plot.top() - 6, 32, 12), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(seconds, 'f', 0) + QStringLiteral(" s"));
    painter.drawText(QRectF(rect.left(), plot.bottom() - 6, 32, 12),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));

    const double slot = plot.width() / double(days.size());
    QPainterPath best;
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const DailyProgress& day = days[i];
        const double centre = plot.left() + slot * (double(i) + 0.5);
        // Bars take 60% of a slot, up to 24. At a plot width of 374, 7 days have slots of about 53
        // and bars of 24; 20 days have slots of 18.7 and bars of about 11.
        const double barWidth = std::min(24.0, slot * 0.6);
        const double median = yOf(day.medianHold);
        painter.fillRect(QRectF(centre - barWidth / 2, median, barWidth, plot.bottom() - median),
                         QColor::fromRgba(palette::trainerStepReached));
        const QPointF point(centre, yOf(day.bestHold));
        if (i == 0) {
            best.moveTo(point);
        } else {
            best.lineTo(point);
        }
        painter.setPen(QColor::fromRgba(palette::text));
        painter.drawText(QRectF(centre - slot / 2, plot.bottom() + 4, slot, 14), Qt::AlignCenter,
                         day.day.toString(QStringLiteral("dd.MM")));
    }
    painter.setPen(QPen(QColor::fromRgba(palette::trainerTrace), 2));
    // A brush would fill the area enclosed by the path, so the fill colour is set only afterwards,
    // for the dots.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(best);
    painter.setBrush(QColor::fromRgba(palette::trainerTrace));
    for (qsizetype i = 0; i < days.size(); ++i) {
        painter.drawEllipse(QPointF(plot.left() + slot * (double(i) + 0.5), yOf(days[i].bestHold)),
                            3, 3);
    }
    painter.restore();
}

} // namespace reedwise
