#include "ui/diagram/diagram_panel.h"

#include "ui/diagram/hole_number_bar.h"
#include "ui/diagram/slider_indicator.h"
#include "ui/kit/note_button.h"
#include "ui/theme/palette.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr double holeBarSpace = 3;
constexpr double holeBarBoxHeight = 18;
constexpr double lineSpace = 1.5;

// Widgets sit on whole pixels: each edge is rounded on its own, so neighbours never overlap
// and never leave a gap.
QRect snapped(const QRectF& r) {
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    const int right = int(std::lround(r.right()));
    const int bottom = int(std::lround(r.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

bool isBendTechnique(Technique t) {
    return t == Technique::blowBend || t == Technique::drawBend || t == Technique::overblow ||
           t == Technique::overdraw;
}

bool hasSliderMarker(Technique t) {
    return t == Technique::blow || t == Technique::draw || t == Technique::sliderBlow ||
           t == Technique::sliderDraw;
}

} // namespace

DiagramPanel::DiagramPanel(DiagramInput input, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_actions(std::move(actions))
    , m_scroll(new QScrollArea(this))
    , m_grid(new QWidget)
    , m_holeBar(new HoleNumberBar(m_grid)) {
    m_scroll->setObjectName(QStringLiteral("diagram-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_holeBar->hide();

    QScrollBar* bar = m_scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &DiagramPanel::scrolled);
    // A remembered offset is applied once the grid is wide enough to take it.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_pendingScroll && maximum >= *m_pendingScroll) {
            bar->setValue(*m_pendingScroll);
            m_pendingScroll.reset();
        }
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

DiagramPanel::~DiagramPanel() = default;

void DiagramPanel::setInput(DiagramInput input) {
    m_input = std::move(input);
    rebuild();
}

NoteCell* DiagramPanel::cellView(const QString& cellId) const {
    NoteCell* cell = m_cells.value(cellId);
    return cell && !cell->isHidden() ? cell : nullptr;
}

QList<NoteCell*> DiagramPanel::shownCells() const {
    QList<NoteCell*> result;
    for (NoteCell* cell : m_cells) {
        if (!cell->isHidden()) {
            result.append(cell);
        }
    }
    return result;
}

QRectF DiagramPanel::lineRect(int rowIndex) const {
    return rowIndex >= 0 && rowIndex < m_lineRects.size() ? m_lineRects[rowIndex] : QRectF();
}

QSize DiagramPanel::sizeHint() const {
    return {m_gridSize.width(), height()};
}

QSize DiagramPanel::minimumSizeHint() const {
    return {0, height()};
}

void DiagramPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    if (event->oldSize().width() != event->size().width()) {
        rebuild();
    }
}

void DiagramPanel::rebuild() {
    // Hiding a held cell releases its note, and the controller answers with a redraw: that
    // input is taken after this pass instead of changing the grid under it.
    if (m_rebuilding) {
        m_rebuildPending = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_rebuildPending = false;
        layoutGrid();
    } while (m_rebuildPending);
    m_rebuilding = false;
}

NoteCellLook DiagramPanel::lookOf(const DiagramInput& in, const HarpCell& cell) const {
    const std::optional<int> highlight = in.highlightMidi();
    const bool highlighted = highlight && *highlight == cell.pitch.midi();
    NoteCellLook look;
    look.meterNote = in.bendometerOpen && highlighted;
    if (look.meterNote) {
        look.fill = in.bendColor();
    } else if (!cell.scaleTone) {
        look.fill = QColor::fromRgba(palette::outsideScaleFill);
    } else {
        look.fill = tonalRoleFill(cell.scaleTone->role());
    }
    if (highlighted) {
        look.accent =
            in.bendometerOpen ? in.bendColor() : QColor::fromRgba(palette::soundingAccent);
    }
    look.bend = isBendTechnique(cell.row.technique);
    look.label = in.harpNoteLabel(cell);
    look.labelSize = m_metrics.labelSize;
    look.accessibleLabel = in.accessibilityLabel(cell);
    return look;
}

void DiagramPanel::layoutGrid() {
    // A copy: a redraw requested from inside this pass replaces m_input.
    const DiagramInput input = m_input;
    m_metrics = diagramMetrics(input, width());
    const DiagramMetrics& m = m_metrics;
    const double scale = effectiveTextScale(input.textScale);

    QSet<NoteCell*> usedCells;
    QSet<SliderIndicator*> usedIndicators;
    m_lineRects.clear();
    double y = 0;
    bool barShown = false;
    const double gridWidth = m.sliderColumnWidth + m.holes * m.cellWidth;

    if (input.diagram) {
        const HarpDiagram& diagram = *input.diagram;
        const QList<HarpRow>& rows = diagram.rows();
        const QList<HarpGridRow>& grid = diagram.grid();
        m_lineRects.resize(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const HarpRow& row = rows[r];
            if (row.technique == Technique::draw && !barShown) {
                y += holeBarSpace;
                const double barHeight = holeBarBoxHeight * scale;
                m_holeBar->setGeometry(
                    snapped(QRectF(m.sliderColumnWidth, y, m.holes * m.cellWidth, barHeight)));
                m_holeBar->setColumns(m.holes, m.cellWidth, scale);
                y += barHeight + holeBarSpace;
                barShown = true;
            }
            const HarpGridRow gridRow = r < grid.size() ? grid[r] : HarpGridRow();
            const bool anyCell = std::any_of(gridRow.cbegin(), gridRow.cend(),
                                             [](const auto& c) { return c.has_value(); });
            if (!input.rowVisible(row) || !anyCell) {
                continue;
            }
            y += lineSpace;
            m_lineRects[r] = QRectF(0, y, gridWidth, m.cellHeight);
            if (input.slider && hasSliderMarker(row.technique)) {
                const QString key = QStringLiteral("slider-indicator-") + row.id();
                SliderIndicator*& indicator = m_indicators[key];
                if (!indicator) {
                    indicator = new SliderIndicator(row, input.sliderIndicatorLabel(row), m_grid);
                } else {
                    indicator->setAccessibleName(input.sliderIndicatorLabel(row));
                }
                // The symbol reaches past the column into the first cell's side space.
                indicator->setColumnWidth(m.sliderColumnWidth);
                indicator->setGeometry(snapped(
                    QRectF(0, y, m.sliderColumnWidth + SliderIndicator::iconShift, m.cellHeight)));
                indicator->show();
                usedIndicators.insert(indicator);
            }
            for (int hole = 0; hole < m.holes && hole < gridRow.size(); ++hole) {
                const std::optional<HarpCell>& cell = gridRow[hole];
                if (!cell || !input.cellVisible(*cell)) {
                    continue; // an empty box keeps the columns aligned
                }
                NoteCell*& view = m_cells[cell->id()];
                const bool wasShown = view && !view->isHidden();
                if (!view) {
                    view = new NoteCell(*cell, m_actions, m_grid);
                }
                view->setCell(*cell);
                view->setLook(lookOf(input, *cell), wasShown);
                view->setGeometry(snapped(QRectF(m.sliderColumnWidth + hole * m.cellWidth, y,
                                                 m.cellWidth, m.cellHeight)));
                view->show();
                usedCells.insert(view);
            }
            y += m.cellHeight + lineSpace;
        }
    }
    m_holeBar->setVisible(barShown);
    for (NoteCell* cell : std::as_const(m_cells)) {
        if (!usedCells.contains(cell) && !cell->isHidden()) {
            cell->hide();
        }
    }
    for (SliderIndicator* indicator : std::as_const(m_indicators)) {
        if (!usedIndicators.contains(indicator) && !indicator->isHidden()) {
            indicator->hide();
        }
    }

    m_gridSize = QSize(int(std::ceil(gridWidth)), int(std::ceil(y)));
    m_grid->setFixedSize(m_gridSize);
    const bool scrolls = m_gridSize.width() > width();
    const int barExtent = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int panelHeight = m_gridSize.height() + barExtent;
    if (minimumHeight() != panelHeight || maximumHeight() != panelHeight) {
        setFixedHeight(panelHeight);
    }
    updateGeometry();
}

} // namespace reedwise
