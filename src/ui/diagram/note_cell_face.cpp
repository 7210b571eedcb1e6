/*
 * Draws what lies over a cell's fill: outline, label, dashed ring and target flag, in that order,
 * so later parts cover earlier ones. setLook stores the look, builds the ring painter for bend
 * cells and asks the button for a repaint when a compared part differs. The button later calls
 * paint, which hands the stored state to the static paintFace. That function keeps no state, so it
 * can also draw without a button or a shared copy.
 */
#include "ui/diagram/note_cell_face.h"

#include "ui/kit/note_label.h"

#include "presentation/palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace reedwise {

namespace {
// Equal to the radius of the cell's surface; with another value the outline would part from the
// fill at the corners.
constexpr qreal cornerRadius = 3.0;
constexpr qreal outlineWidth = 1.5;
constexpr qreal innerSpace = 1.0;
} // namespace

NoteCellFace::NoteCellFace(const QString& key, PaintedCopy& copies, QWidget* button)
    : QObject(button)
    , m_button(button)
    , m_copies(copies) {
    setObjectName(key);
}

void NoteCellFace::setLook(const NoteCellLook& look) {
    std::optional<DashedNoteBorder> border;
    if (look.bend) {
        border.emplace(look.fill, look.ringColor());
    }
    // The first test settles the case where only one border exists, so shouldRepaint is reached
    // only when both do and m_border can be dereferenced.
    const bool borderChanged =
        border.has_value() != m_border.has_value() || (border && border->shouldRepaint(*m_border));
    // The fill is the cell's: the face paints only the outline, the label and the ring.
    const bool repaint = borderChanged || look.outlineColor() != m_look.outlineColor() ||
                         look.label != m_look.label || look.labelSize != m_look.labelSize ||
                         look.labelColor() != m_look.labelColor();
    m_look = look;
    m_border = border;
    if (repaint && m_button) {
        m_button->update();
    }
}

void NoteCellFace::paint(QPainter& painter, const QRectF& box) {
    paintFace(painter, box, m_look, m_border ? &*m_border : nullptr, &m_copies);
}

// The flag's side is 30% of the shorter edge but at least 6: a box of 40 by 30 gives 9, one of 40
// by 18 gives 6 instead of 5.4.
void NoteCellFace::paintTargetMark(QPainter& painter, const QRectF& box) {
    // A corner flag in the outline's place, clear of the centred label.
    const qreal side = std::max(6.0, std::min(box.width(), box.height()) * 0.3);
    QPainterPath flag;
    flag.moveTo(box.right() - side, box.top());
    flag.lineTo(box.right() - cornerRadius, box.top());
    // Bends around the box's corner so that the flag keeps to the rounded shape beneath it.
    flag.quadTo(box.topRight(), QPointF(box.right(), box.top() + cornerRadius));
    flag.lineTo(box.right(), box.top() + side);
    flag.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(flag, QColor::fromRgba(palette::trainerTarget));
}

void NoteCellFace::paintFace(QPainter& painter, const QRectF& box, const NoteCellLook& look,
                             const DashedNoteBorder* border, PaintedCopy* outlineCopy) {
    painter.save();
    const QColor outline = look.outlineColor();
    if (outline.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPen pen(outline, outlineWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const auto paintOutline = [](QPainter& p, const QRectF& r) {
            // A pen is centred on its path. Moving the path in by 0.75 keeps the whole 1.5 stroke
            // inside the box, and the radius of 2.25 puts its outer edge back at 3.
            const qreal half = outlineWidth / 2;
            p.drawRoundedRect(r.adjusted(half, half, -half, -half), cornerRadius - half,
                              cornerRadius - half);
        };
        if (outlineCopy) {
            const QRect area = box.toRect();
            outlineCopy->draw(
                painter, area, outline,
                [&](QPainter& p) {
                    // The copy hands in the painter to use, so hint, pen and brush are set on it
                    // here and not assumed from the outer one.
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    paintOutline(p, QRectF(QPointF(0, 0), QSizeF(area.size())));
                },
                outlinePiece);
        } else {
            paintOutline(painter, box);
        }
    }
    // The outline is part of the box even where it is transparent, so labels keep one size.
    const qreal inset = outlineWidth + innerSpace;
    // The inset is 2.5 on each side, so a box 37 wide leaves 32 for the label.
    fittedNoteLabel(painter, box.adjusted(inset, inset, -inset, -inset), look.label, look.labelSize,
                    look.labelColor());
    if (border) {
        painter.save();
        // The border receives only a size and so draws from the origin. The inner save and restore
        // return to box coordinates for the target mark.
        painter.translate(box.topLeft());
        border->paint(painter, box.size());
        painter.restore();
    }
    if (look.target) {
        paintTargetMark(painter, box);
    }
    painter.restore();
}

} // namespace reedwise
