#pragma once

#include "ui/diagram/note_cell_look.h"
#include "ui/kit/note_border.h"
#include "ui/kit/painted_copy.h"

#include <QObject>

class QPainter;
class QRectF;
class QWidget;

#include <optional>

namespace reedwise {

// The inside of a diagram cell's button: the solid outline or, on bend cells, the dashed
// ring over it, and the fitted note label. A painted part of the button, not a view of its
// own: the button paints it over its press effect, filling the button.
class NoteCellFace : public QObject {
    Q_OBJECT
public:
    // Painted by button, under the key; the outline comes from copies that the cell's panel
    // shares among its cells.
    NoteCellFace(const QString& key, PaintedCopy& copies, QWidget* button);

    void setLook(const NoteCellLook& look);
    const NoteCellLook& look() const { return m_look; }
    // The dashed painter of a bend cell; none on other cells.
    const std::optional<DashedNoteBorder>& border() const { return m_border; }

    // Paints the face into the button's box.
    void paint(QPainter& painter, const QRectF& box);

    // Paints a face into box: the screen's cells and the printed chart share it. With an
    // outline copy, the outline comes from it (box then lies on whole pixels).
    static void paintFace(QPainter& painter, const QRectF& box, const NoteCellLook& look,
                          const DashedNoteBorder* border, PaintedCopy* outlineCopy = nullptr);
    // The bend trainer's mark on its target cell.
    static void paintTargetMark(QPainter& painter, const QRectF& box);

private:
    QWidget* m_button;
    NoteCellLook m_look;
    std::optional<DashedNoteBorder> m_border;
    PaintedCopy& m_copies;
};

} // namespace reedwise
