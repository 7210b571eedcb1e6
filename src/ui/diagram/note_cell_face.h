#pragma once

#include "ui/diagram/note_cell_look.h"
#include "ui/kit/note_border.h"
#include "ui/kit/painted_copy.h"

#include <QWidget>

class QPainter;
class QRectF;

#include <optional>

namespace reedwise {

// The inside of a diagram cell's button: the solid outline or, on bend cells, the dashed
// ring over it, and the fitted note label.
class NoteCellFace : public QWidget {
    Q_OBJECT
public:
    // The outline comes from copies that the cell's panel shares among its cells.
    NoteCellFace(const QString& key, PaintedCopy& copies, QWidget* parent = nullptr);

    void setLook(const NoteCellLook& look);
    const NoteCellLook& look() const { return m_look; }
    // The dashed painter of a bend cell; none on other cells.
    const std::optional<DashedNoteBorder>& border() const { return m_border; }

    // Paints a face into box: the screen's cells and the printed chart share it. With an
    // outline copy, the outline comes from it (box then lies on whole pixels).
    static void paintFace(QPainter& painter, const QRectF& box, const NoteCellLook& look,
                          const DashedNoteBorder* border, PaintedCopy* outlineCopy = nullptr);
    // The bend trainer's mark on its target cell.
    static void paintTargetMark(QPainter& painter, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteCellLook m_look;
    std::optional<DashedNoteBorder> m_border;
    PaintedCopy& m_copies;
};

} // namespace reedwise
