/*
 * Draws a vertical strip of equal-height note boxes, row 0 at the bottom, with a dot at a
 * fractional row. setInput stores the data and schedules a repaint; paintEvent then clears the
 * widget and hands the stored input to the static paint, which reads no widget state and so can
 * draw on another painter too. The boxes, the dot and pointAt take their heights from one mapping,
 * centreY, so a change there moves them together.
 */
#include "ui/trainer/bend_ladder_view.h"

#include "presentation/palette.h"

#include <QPainter>

#include <algorithm>

namespace reedwise {

namespace {

constexpr double margin = 6;
constexpr double dotRadius = 6;

// The step rows from bottom to top; position p sits at the centre of row p.
double rowPitch(const QRectF& rect, qsizetype steps) {
    // An empty ladder gets a pitch of 0 instead of a division by zero; pointAt can be called
    // before the first input.
    return steps > 0 ? (rect.height() - 2 * margin) / double(steps) : 0;
}

// y grows downwards, so rows are counted up from the bottom edge. In a rect from 0 to 192 with 6
// steps the pitch is 30: position 0 lands at 171 and position 5 at 21.
double centreY(const QRectF& rect, qsizetype steps, double position) {
    const double pitch = rowPitch(rect, steps);
    return rect.bottom() - margin - pitch * (position + 0.5);
}

} // namespace

BendLadderView::BendLadderView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bend-ladder"));
    // Qt does not clear the background for an opaque widget, so paintEvent has to fill the whole
    // rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void BendLadderView::setInput(Input input) {
    if (input == m_input) {
        return;
    }
    m_input = std::move(input);
    update();
}

QPointF BendLadderView::pointAt(double position) const {
    const QRectF r(rect());
    return {r.center().x(), centreY(r, m_input.names.size(), position)};
}

QSize BendLadderView::sizeHint() const {
    // Room for at least six rows, so short ladders share one height: up to six steps ask for 192,
    // eight for 252.
    return {stripWidth,
            int(2 * margin) + stepHeight * int(std::max<qsizetype>(6, m_input.names.size()))};
}

void BendLadderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(palette::white));
    paint(painter, QRectF(rect()), m_input);
}

void BendLadderView::paint(QPainter& painter, const QRectF& rect, const Input& input) {
    const qsizetype steps = input.names.size();
    // Besides having nothing to draw, zero steps would give the clamp below an upper bound of -1,
    // under its lower one.
    if (steps == 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double pitch = rowPitch(rect, steps);
    // Leaves 4 pixels between boxes. A pitch of 30 gives a box of 26 and text of 14 pixels; a
    // pitch of 20 gives 16 and 8. The lower limits keep both sizes positive in a very low rect.
    const double boxHeight = std::max(4.0, pitch - 4);
    const QRectF column(rect.left() + margin, rect.top(), rect.width() - 2 * margin, 0);
    QFont font = painter.font();
    font.setPixelSize(std::max(8, int(std::min(14.0, boxHeight * 0.55))));
    painter.setFont(font);
    for (qsizetype i = 0; i < steps; ++i) {
        const double y = centreY(rect, steps, double(i));
        const QRectF box(column.left() + 10, y - boxHeight / 2, column.width() - 10, boxHeight);
        // The reached list may be shorter than the names; steps beyond its end count as not
        // reached.
        const bool reached = i < input.reached.size() && input.reached[i];
        const bool target = input.target && *input.target == i;
        painter.setPen(target ? QPen(QColor::fromRgba(palette::trainerTarget), 2.5)
                              : QPen(QColor::fromRgba(palette::hairline), 1));
        painter.setBrush(
            QColor::fromRgba(reached ? palette::trainerStepReached : palette::trainerStep));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QColor::fromRgba(palette::text));
        painter.drawText(box, Qt::AlignCenter, input.names[i]);
        if (target) {
            // An arrow at the left edge points at the target.
            QPolygonF arrow;
            arrow << QPointF(column.left(), y - 5) << QPointF(column.left() + 8, y)
                  << QPointF(column.left(), y + 5);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(palette::trainerTarget));
            painter.drawPolygon(arrow);
        }
    }
    if (input.position) {
        // A pitch outside the ladder holds the dot on the end step: with 8 steps, 7.4 is drawn at
        // 7. The dot comes after the loop so that it lies over the boxes.
        const double position = std::clamp(*input.position, 0.0, double(steps - 1));
        const QPointF centre(column.left() + 10 + (column.width() - 10) / 2,
                             centreY(rect, steps, position));
        painter.setPen(QPen(QColor::fromRgba(palette::white), 2));
        painter.setBrush(QColor::fromRgba(palette::brickRed));
        painter.drawEllipse(centre, dotRadius, dotRadius);
    }
    painter.restore();
}

} // namespace reedwise
