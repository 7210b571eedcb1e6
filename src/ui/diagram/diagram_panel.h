#pragma once

#include "ui/diagram/diagram_metrics.h"
#include "ui/diagram/note_cell.h"
#include "ui/kit/painted_copy.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace reedwise {

class HoleNumberBar;
class ReedwiseScreenState;
class SliderIndicator;

// The harp diagram: one line per visible row, one cell per hole, the hole-number bar between
// the blow and the draw lines and, with the slider on, the slider column at the left. The
// grid scrolls horizontally and stands centred when narrower than the panel. The panel owns
// nothing of the controller's: it is rebuilt from a DiagramInput on every change.
class DiagramPanel : public QWidget {
    Q_OBJECT
public:
    using Actions = NoteCell::Actions;

    // Follows the controller: rebuilt on every changed(), cells play through playNote and stop.
    explicit DiagramPanel(ReedwiseScreenState& state, QWidget* parent = nullptr);
    // Shows input; the cells run actions.
    DiagramPanel(DiagramInput input, Actions actions, QWidget* parent = nullptr);
    ~DiagramPanel() override;

    void setInput(DiagramInput input);
    const DiagramInput& input() const { return m_input; }
    const DiagramMetrics& metrics() const { return m_metrics; }

    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* grid() const { return m_grid; }
    // The shown cell of a cell id, or null when the cell is hidden or absent.
    NoteCell* cellView(const QString& cellId) const;
    QList<NoteCell*> shownCells() const;
    // The rectangle of a line's box (row index into the diagram's rows) in grid coordinates;
    // empty when the row has no line.
    QRectF lineRect(int rowIndex) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The horizontal scroll offset changed (kept by the controller across panels).
    void scrolled(int offset);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void keepReadingOrder();
    // Renews the looks of the cells of the note lit before and of the one lit now.
    void relight(std::optional<int> litBefore);

    DiagramInput m_input;
    Actions m_actions;
    // The cells' surfaces and outlines, shared: cells of one size and colour show the same
    // pixels. Before the views, which paint through it.
    PaintedCopy m_copies;
    DiagramMetrics m_metrics;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    HoleNumberBar* m_holeBar;
    QHash<QString, NoteCell*> m_cells;
    QHash<QString, SliderIndicator*> m_indicators;
    QList<QRectF> m_lineRects;
    QSize m_gridSize;
    std::optional<int> m_pendingScroll;
};

} // namespace reedwise
