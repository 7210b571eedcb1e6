#include "ui/diagram/diagram_panel.h"

#include "presentation/palette.h"
#include "ui/diagram/diagram_layout.h"
#include "ui/diagram/hole_number_bar.h"
#include "ui/diagram/slider_indicator.h"
#include "ui/kit/note_button.h"

#include <QAccessible>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

// Widgets sit on whole pixels: each edge is rounded on its own, so neighbours never overlap
// and never leave a gap.
QRect snapped(const QRectF& r) {
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    const int right = int(std::lround(r.right()));
    const int bottom = int(std::lround(r.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// The settled looks of a screen: two cell widths (the edges are rounded on their own) times
// the role fills, the lit cell's colours and their outlines, with room to spare.
constexpr int keptCopies = 24;

} // namespace

DiagramPanel::DiagramPanel(DiagramInput input, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_actions(std::move(actions))
    , m_copies(keptCopies)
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
    if (input == m_input) {
        return;
    }
    if (input.sameLayout(m_input)) {
        // Only the lit cell changes: the cells of the old and the new lit note take their looks.
        const std::optional<int> before = m_input.highlightMidi();
        m_input = std::move(input);
        relight(before);
        return;
    }
    m_input = std::move(input);
    rebuild();
}

void DiagramPanel::relight(std::optional<int> litBefore) {
    const std::optional<int> lit = m_input.highlightMidi();
    for (NoteCell* view : std::as_const(m_cells)) {
        const int midi = view->cell().pitch.midi();
        if (!view->isHidden() && (midi == litBefore || midi == lit)) {
            NoteCellLook look = view->look();
            lightNoteCellLook(look, m_input, view->cell());
            view->setLook(look, true);
        }
    }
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
    // A copy: hiding a held cell releases its note, and the controller's answer, which only
    // relights cells, replaces m_input during this pass.
    const DiagramInput input = m_input;
    const DiagramLayout layout = layoutDiagram(input, width());
    // Cells of the old size are not shown again.
    if (layout.metrics.cellWidth != m_metrics.cellWidth ||
        layout.metrics.cellHeight != m_metrics.cellHeight) {
        m_copies.clear();
    }
    m_metrics = layout.metrics;
    m_lineRects = layout.lineRects;

    const bool barShown = layout.holeBar.has_value();
    if (barShown) {
        m_holeBar->setGeometry(snapped(layout.holeBar->rect));
        m_holeBar->setColumns(layout.holeBar->holes, layout.holeBar->cellWidth,
                              layout.holeBar->textScale);
    }
    QSet<SliderIndicator*> usedIndicators;
    for (const DiagramLayout::Indicator& placed : layout.indicators) {
        const QString key = QStringLiteral("slider-indicator-") + placed.row.id();
        SliderIndicator*& indicator = m_indicators[key];
        if (!indicator) {
            indicator =
                new SliderIndicator(placed.row, input.sliderIndicatorLabel(placed.row), m_grid);
        } else {
            indicator->setAccessibleName(input.sliderIndicatorLabel(placed.row));
        }
        indicator->setColumnWidth(m_metrics.sliderColumnWidth);
        indicator->setGeometry(snapped(placed.rect));
        indicator->show();
        usedIndicators.insert(indicator);
    }
    QSet<NoteCell*> usedCells;
    for (const DiagramLayout::Cell& placed : layout.cells) {
        NoteCell*& view = m_cells[placed.cell.id()];
        const bool wasShown = view && !view->isHidden();
        if (!view) {
            view = new NoteCell(placed.cell, m_actions, m_copies, m_grid);
        }
        view->setCell(placed.cell);
        view->setLook(placed.look, wasShown);
        view->setGeometry(snapped(placed.rect));
        view->show();
        usedCells.insert(view);
    }
    m_holeBar->setVisible(barShown);
    keepReadingOrder();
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

    m_gridSize = QSize(int(std::ceil(layout.size.width())), int(std::ceil(layout.size.height())));
    m_grid->setFixedSize(m_gridSize);
    const bool scrolls = m_gridSize.width() > width();
    const int barExtent = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    const int panelHeight = m_gridSize.height() + barExtent;
    if (minimumHeight() != panelHeight || maximumHeight() != panelHeight) {
        setFixedHeight(panelHeight);
    }
    updateGeometry();
}

void DiagramPanel::keepReadingOrder() {
    // A screen reader meets the grid's children in their order, and cells of a row shown
    // later were made later: they are put back where they are drawn, line by line.
    QList<QWidget*> shown;
    for (QObject* child : m_grid->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isHidden()) {
            shown.append(widget);
        }
    }
    QList<QWidget*> ordered = shown;
    std::stable_sort(ordered.begin(), ordered.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    if (ordered == shown) {
        return;
    }
    for (QWidget* widget : ordered) {
        widget->raise();
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_grid, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace reedwise
