#pragma once

#include "music/theory.h"
#include "ui/diagram/note_cell_look.h"
#include "ui/kit/painted_copy.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace reedwise {

class NoteButton;
class NoteCellFace;

// One diagram cell: a box of the cell size whose surface is filled with the cell's colour
// (changes animate over 200 ms), holding the cell's note button.
class NoteCell : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(Pitch)> play;
        std::function<void(Pitch)> sustain;
        std::function<void()> release;
        // The cell's own menu item: its text (empty when not offered now) and its action.
        std::function<QString()> practiseLabel;
        std::function<void(const HarpCell&)> practise;
    };
    // The key on a focused cell that makes it the target, as its menu item does.
    static constexpr Qt::Key practiseKey = Qt::Key_T;

    static constexpr int fillAnimationMs = 200;

    // The cell paints its surface through copies, which its panel owns and shares among its
    // cells.
    NoteCell(const HarpCell& cell, Actions actions, PaintedCopy& copies, QWidget* parent = nullptr);

    const HarpCell& cell() const { return m_cell; }
    // The cell may get another pitch for the same hole and technique after a change.
    void setCell(const HarpCell& cell);
    void setLook(const NoteCellLook& look, bool animate);
    const NoteCellLook& look() const { return m_look; }
    // The fill being shown now, part way through an animation.
    QColor shownFill() const { return m_shownFill; }
    // The surface inside the box's side spaces, in the cell's coordinates.
    QRect surfaceRect() const;

    // The same surface for a box anywhere, unrounded.
    static QRectF surfaceOf(const QRectF& box);
    static void paintSurface(QPainter& painter, const QRectF& surface, const QColor& fill);
    // A whole cell as the screen shows it at rest: surface, outline or dashed ring, label.
    static void paintCell(QPainter& painter, const QRectF& box, const NoteCellLook& look);

    NoteButton* button() const { return m_button; }
    NoteCellFace* face() const { return m_face; }
    // The cell's menu at a global position: its item, then those of the nearest enclosing
    // view that offers its actions as a context menu (the diagram's print and export).
    void openMenu(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    HarpCell m_cell;
    Actions m_actions;
    NoteCellLook m_look;
    QColor m_shownFill;
    PaintedCopy& m_copies;
    QVariantAnimation m_fillAnimation;
    NoteButton* m_button = nullptr;
    NoteCellFace* m_face = nullptr;
};

} // namespace reedwise
