/*
 * Shows one playable note as a coloured surface with a button on top that covers exactly that
 * surface. The cell paints the fill and animates its changes, while the button paints the face
 * with outline and label, so either can repaint for its own reasons. A new look enters through
 * setLook, which passes it to the face and then decides whether the fill jumps or fades. Presses,
 * the practise key and the context menu end in the callbacks of Actions, any of which may be
 * empty.
 */
#include "ui/diagram/note_cell.h"

#include "ui/diagram/note_cell_face.h"
#include "ui/kit/note_button.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace reedwise {

namespace {
constexpr qreal sideSpace = 1.5;
constexpr qreal cornerRadius = 3.0;
} // namespace

NoteCell::NoteCell(const HarpCell& cell, Actions actions, PaintedCopy& copies, QWidget* parent)
    : QWidget(parent)
    , m_cell(cell)
    , m_actions(std::move(actions))
    , m_copies(copies) {
    // The callbacks read the current cell: the key keeps this view on the same hole and
    // technique across rebuilds, whose pitch may change.
    m_button = new NoteButton(
        [this] {
            // Calling an empty std::function throws, so each callback is tested before it runs.
            if (m_actions.play) {
                m_actions.play(m_cell.pitch);
            }
        },
        [this] {
            if (m_actions.sustain) {
                m_actions.sustain(m_cell.pitch);
            }
        },
        [this] {
            if (m_actions.release) {
                m_actions.release();
            }
        },
        cornerRadius, nullptr, QStringLiteral("harp-note-") + cell.id(), this);
    // The face is painted by the button, over its press effect.
    m_face = new NoteCellFace(QStringLiteral("cell-color-") + cell.id(), copies, m_button);
    m_button->setFacePainter(
        [this](QPainter& painter, const QRectF& box) { m_face->paint(painter, box); });

    m_fillAnimation.setDuration(fillAnimationMs);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const QColor shown = v.value<QColor>();
        // The first step shows the colour already on screen.
        if (shown != m_shownFill) {
            m_shownFill = shown;
            update(surfaceRect());
        }
    });
}

void NoteCell::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by keyboard has no useful pointer position, so it opens at the centre of
    // the button.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : m_button->mapToGlobal(m_button->rect().center());
    openMenu(at);
    event->accept();
}

void NoteCell::keyPressEvent(QKeyEvent* event) {
    const QString label = m_actions.practiseLabel ? m_actions.practiseLabel() : QString();
    // The key counts only without modifiers and while the item is on offer, which a non-empty
    // label signals. Otherwise the base class ignores the event and it travels on to the parent.
    if (event->key() == practiseKey && event->modifiers() == Qt::NoModifier && !label.isEmpty() &&
        m_actions.practise) {
        m_actions.practise(m_cell);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoteCell::openMenu(const QPoint& globalPosition) {
    // One menu at a time: a second request while the button still has an open menu changes
    // nothing.
    if (m_button->openMenu()) {
        return;
    }
    auto* menu = new QMenu(m_button);
    menu->setObjectName(QStringLiteral("harp-note-menu-") + m_cell.id());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString label = m_actions.practiseLabel ? m_actions.practiseLabel() : QString();
    if (!label.isEmpty() && m_actions.practise) {
        QAction* practise = menu->addAction(label);
        practise->setObjectName(QStringLiteral("practise-note"));
        practise->setShortcut(QKeySequence(practiseKey));
        connect(practise, &QAction::triggered, this, [this] { m_actions.practise(m_cell); });
    }
    // Walks up from the parent and stops at the first view that has actions to offer, so menus of
    // views further out are not mixed in.
    for (QWidget* view = parentWidget(); view; view = view->parentWidget()) {
        if (view->contextMenuPolicy() == Qt::ActionsContextMenu && !view->actions().isEmpty()) {
            if (!menu->isEmpty()) {
                menu->addSeparator();
            }
            // The menu only lists these actions; they still belong to their view and outlive the
            // menu.
            menu->addActions(view->actions());
            break;
        }
    }
    if (menu->isEmpty()) {
        // A menu that was never shown never closes, so WA_DeleteOnClose would not free it. It goes
        // before the button learns of it.
        delete menu;
        return;
    }
    m_button->setOpenMenu(menu);
    menu->popup(globalPosition);
}

void NoteCell::setCell(const HarpCell& cell) {
    m_cell = cell;
}

// Takes over a new look. The fill fades only when animate is set and a colour is already on
// screen; the first look finds m_shownFill invalid and is shown at once.
void NoteCell::setLook(const NoteCellLook& look, bool animate) {
    const QColor previousFill = m_look.fill;
    if (look.accessibleLabel != m_look.accessibleLabel) {
        m_button->setAccessibleName(look.accessibleLabel);
    }
    m_look = look;
    m_face->setLook(look);
    // The target fill is unchanged, so a fade already heading there runs on instead of starting
    // again.
    if (look.fill == previousFill && m_shownFill.isValid()) {
        return;
    }
    if (animate && m_shownFill.isValid()) {
        m_fillAnimation.stop();
        // Starting from the colour shown now, not from the previous target, keeps an interrupted
        // fade from jumping.
        m_fillAnimation.setStartValue(m_shownFill);
        m_fillAnimation.setEndValue(look.fill);
        m_fillAnimation.start();
    } else {
        m_fillAnimation.stop();
        m_shownFill = look.fill;
        update(surfaceRect());
    }
}

// Both edges are rounded on their own, halves away from zero: a width of 40 gives edges 2 and 39,
// so 37 pixels, and a width of 41 gives 2 and 40, so 38. A cell narrower than its side spaces gets
// width 0, not a negative one.
QRect NoteCell::surfaceRect() const {
    const int left = int(std::lround(sideSpace));
    const int right = int(std::lround(width() - sideSpace));
    return QRect(left, 0, std::max(0, right - left), height());
}

void NoteCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_button->setGeometry(surfaceRect());
}

void NoteCell::paintEvent(QPaintEvent*) {
    const QRect surface = surfaceRect();
    if (surface.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // A colour on its way to the next is shown once: only the colours cells rest in (the one
    // they go to and the one they start from) are kept.
    if (m_fillAnimation.state() == QAbstractAnimation::Running &&
        m_shownFill != m_fillAnimation.startValue().value<QColor>()) {
        paintSurface(painter, QRectF(surface), m_shownFill);
        return;
    }
    // The face over it repaints on every change of the lit note; the fill mostly stays.
    m_copies.draw(
        painter, surface, m_shownFill,
        [&surface, this](QPainter& p) {
            // The shared copy is drawn from its own origin, so the surface's position in the cell
            // is left out and cells of equal size can use the same pixels.
            paintSurface(p, QRectF(QPointF(0, 0), QSizeF(surface.size())), m_shownFill);
        },
        surfacePiece);
}

QRectF NoteCell::surfaceOf(const QRectF& box) {
    return box.adjusted(sideSpace, 0, -sideSpace, 0);
}

void NoteCell::paintSurface(QPainter& painter, const QRectF& surface, const QColor& fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(surface, cornerRadius, cornerRadius);
    painter.restore();
}

// Draws in the order the screen stacks the parts, fill first and face over it, but without a
// shared copy, so box may have fractional edges.
void NoteCell::paintCell(QPainter& painter, const QRectF& box, const NoteCellLook& look) {
    const QRectF surface = surfaceOf(box);
    if (surface.isEmpty()) {
        return;
    }
    paintSurface(painter, surface, look.fill);
    std::optional<DashedNoteBorder> border;
    if (look.bend) {
        border.emplace(look.fill, look.ringColor());
    }
    NoteCellFace::paintFace(painter, surface, look, border ? &*border : nullptr);
}

} // namespace reedwise
