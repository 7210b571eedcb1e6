/*
 * Plots pitch readings as a stepped line, x from each reading's age and y from its cents. The
 * trace and its end time are stored as a pair, and setTrace replaces both or, while frozen,
 * neither, so a frozen view keeps painting and saving the same stretch. The static paint serves
 * the screen and the saved file alike. Space and outside callers both go through setFrozen, which
 * announces the change.
 */
#include "ui/trainer/pitch_trace_view.h"

#include "presentation/palette.h"
#include "ui/kit/vector_images.h"

#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>

namespace reedwise {

namespace {

// Cents beyond the range are held at the edge. In a rect from 0 to 180, 0 cents lies at 90, 50 at
// 45, and 140 at 0 just as 100 does.
double yOf(const QRectF& rect, double cents) {
    const double clamped = std::clamp(cents, -PitchTraceView::range, PitchTraceView::range);
    return rect.center().y() - clamped / PitchTraceView::range * rect.height() / 2;
}

} // namespace

PitchTraceView::PitchTraceView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pitch-trace"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PitchTraceView::setTrace(const QList<PitchSample>& trace, std::chrono::milliseconds now) {
    // Readings that arrive while frozen are dropped, not queued; after resuming, the next call
    // brings the whole current trace.
    if (m_frozen) {
        return;
    }
    m_trace = trace;
    m_now = now;
    update();
}

void PitchTraceView::setFrozen(bool frozen) {
    if (frozen == m_frozen) {
        return;
    }
    // Set before the signal goes out: the panel's slot reads frozen() for its button text and
    // passes a fresh trace, which setTrace takes only once the flag is cleared.
    m_frozen = frozen;
    emit frozenChanged(frozen);
    update();
}

void PitchTraceView::paint(QPainter& painter, const QRectF& rect, const QList<PitchSample>& trace,
                           std::chrono::milliseconds now) {
    painter.save();
    painter.fillRect(rect, QColor::fromRgba(palette::white));
    // +5 cents lies above -5 and so has the smaller y, which makes the band's height positive.
    const double top = yOf(rect, 5);
    painter.fillRect(QRectF(rect.left(), top, rect.width(), yOf(rect, -5) - top),
                     QColor::fromRgba(palette::trainerBand));
    painter.setPen(QPen(QColor::fromRgba(palette::trainerGrid), 1, Qt::DotLine));
    for (double cents : {-50.0, 50.0}) {
        painter.drawLine(QLineF(rect.left(), yOf(rect, cents), rect.right(), yOf(rect, cents)));
    }
    painter.setPen(QPen(QColor::fromRgba(palette::trainerGrid), 1));
    painter.drawLine(QLineF(rect.left(), yOf(rect, 0), rect.right(), yOf(rect, 0)));

    // Each reading stands until the next one; a reading without pitch leaves a gap.
    const double perMs = rect.width() / double(span.count());
    // The time now sits at the right edge. At a width of 400 a millisecond is 0.05 pixels, so a
    // reading 2000 ms old starts 100 pixels to the left of it.
    const auto xOf = [&](std::chrono::milliseconds time) {
        return rect.right() - double((now - time).count()) * perMs;
    };
    QPainterPath path;
    bool open = false;
    for (qsizetype i = 0; i < trace.size(); ++i) {
        const PitchSample& sample = trace[i];
        if (!sample.cents) {
            open = false;
            continue;
        }
        const std::chrono::milliseconds until = i + 1 < trace.size() ? trace[i + 1].time : now;
        // A reading that began before the visible span is cut at the left edge, and one that also
        // ended before it shrinks to a point there.
        const double x0 = std::max(rect.left(), xOf(sample.time));
        const double x1 = std::max(x0, xOf(until));
        const double y = yOf(rect, *sample.cents);
        // Within an unbroken run this draws the upright step from the previous level; after a gap,
        // moveTo starts a separate piece so that nothing bridges the silence.
        if (open) {
            path.lineTo(x0, y);
        } else {
            path.moveTo(x0, y);
            open = true;
        }
        path.lineTo(x1, y);
    }
    // A line at the limit of the range runs along the edge, where half the pen's width would spill
    // out of rect.
    painter.setClipRect(rect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(palette::trainerTrace), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void PitchTraceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_trace, m_now);
    // The ring is painted here and not in paint, which keeps it out of saved pictures.
    if (hasFocus() && m_focusRing.visible()) {
        paintFocusRing(painter, QRectF(rect()), 3);
    }
}

bool PitchTraceView::save(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target on commit, so each early return
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // A view that has no size yet is saved at its size hint, 480 by 180.
    const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        VectorImages* images = vectorImages();
        if (!images || !images->writeSvg(file, {size, area, {}, {}, 0}, [&](QPainter& painter) {
                paint(painter, area, m_trace, m_now);
            })) {
            return false;
        }
    } else {
        // Twice the pixels at a device pixel ratio of 2: paint still works in logical units, and a
        // 480 by 180 view becomes a 960 by 360 image.
        QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        {
            // The inner block ends the painter before the image is encoded.
            QPainter painter(&image);
            paint(painter, area, m_trace, m_now);
        }
        if (!image.save(&file, "PNG")) {
            return false;
        }
    }
    return file.commit();
}

void PitchTraceView::keyPressEvent(QKeyEvent* event) {
    if (m_focusRing.keyUsed()) {
        update();
    }
    // Space with a modifier, like other keys, goes to QWidget, which lets it travel on to the
    // parent.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        setFrozen(!m_frozen);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PitchTraceView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_focusRing.focusIn(*event);
    update();
}

void PitchTraceView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_focusRing.focusOut(*event);
    update();
}

} // namespace reedwise
