/*
 * Turns a chart input into one fixed page. The constructor measures the texts, stacks header,
 * diagram, scale strip, legend, tab and piano from top to bottom and stores their rectangles;
 * paint() later draws each block into its stored place. All coordinates are at scale 1, and a
 * single painter transform fits them to the target, so the block painters know nothing of the
 * target's size. Measuring and painting must agree, so both take their fonts and the legend's
 * items from the same helpers. Painting changes no member, so one renderer can draw to several
 * devices.
 */
#include "ui/chart/chart_renderer.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "presentation/scale_playback.h"
#include "presentation/tab_texts.h"
#include "ui/diagram/hole_number_bar.h"
#include "ui/diagram/note_cell.h"
#include "ui/diagram/slider_indicator.h"
#include "ui/kit/note_border.h"
#include "ui/kit/note_label.h"
#include "ui/piano/piano_keyboard.h"
#include "ui/scale/scale_card_strip.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace reedwise {

namespace {

constexpr qreal margin = 24;
// Only an offer to layoutDiagram(): everything after that reads m_layout.size, so the diagram need
// not come out exactly this wide.
constexpr qreal offeredDiagramWidth = 760;
constexpr qreal headerPixelSize = 20;
constexpr qreal headerGap = 14;
constexpr qreal stripGap = 18;
constexpr qreal cardWidth = 40;
constexpr qreal cardHeight = 36;
constexpr qreal cardSpacing = 4;
constexpr qreal swatchRadius = 3;
constexpr qreal legendGap = 14;
constexpr qreal legendPixelSize = 13;
constexpr qreal swatchSize = 14;
constexpr qreal swatchTextGap = 6;
constexpr qreal legendItemGap = 20;
constexpr qreal pianoGap = 18;
constexpr qreal tabGap = 18;
constexpr qreal tabPixelSize = 13;

// Sizes are in pixels rather than points, so the text does not grow with the resolution of the
// paint device. The cast drops any fraction of the size. The style hint picks a sans-serif face
// where Roboto is not installed, and hinting is off so that widths measured at scale 1 still hold
// when the painter is scaled.
QFont chartFont(qreal pixelSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Roboto"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The tab in a fixed-width face, so that its notes stand under its tokens.
QFont tabFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(tabPixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct LegendItem {
    std::optional<TonalRole> role; // none: the valved bend's ring
    QString text;
};

bool hasValvedBends(const DiagramInput& input) {
    if (!input.diagram) {
        return false;
    }
    // Held in one local so that begin() and end() belong to the same list, even if cells() builds
    // a new one per call.
    const QList<HarpCell> cells = input.diagram->cells();
    return std::any_of(cells.begin(), cells.end(), [&input](const HarpCell& cell) {
        // A valved cell that is not visible in this chart does not count, so it adds no legend
        // entry.
        return cell.valved && input.cellVisible(cell);
    });
}

// The tonal roles, and the valved bend only when the chart shows one, so that a chart of a
// harp without valves keeps its legend.
QList<LegendItem> legendItems(const DiagramInput& input) {
    const QLocale& locale = input.locale;
    QList<LegendItem> items = {
        {TonalRole::tonic, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tonic · T"))},
        {TonalRole::subdominant,
         reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Subdominant · S"))},
        {TonalRole::dominant,
         reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Dominant · D"))},
        {TonalRole::other, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Scale tone"))},
    };
    if (hasValvedBends(input)) {
        items.append(
            {std::nullopt, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Valved bend"))});
    }
    return items;
}

// Each item takes its swatch, the gap to its text and the text; gaps between items are one fewer
// than the items. Four items come to 4 × (14 + 6) + 3 × 20 = 140 plus their texts. paintLegend()
// advances by the same amounts, so a change here must be made there too.
qreal legendWidth(const QList<LegendItem>& items) {
    const QFontMetricsF metrics(chartFont(legendPixelSize, QFont::Normal));
    qreal width = 0;
    for (const LegendItem& item : items) {
        width += swatchSize + swatchTextGap + metrics.horizontalAdvance(item.text);
    }
    return width + legendItemGap * std::max<qsizetype>(0, items.size() - 1);
}

} // namespace

// m_input is declared before m_layout, so the layout is made from the stored input and not from
// the moved-from parameter.
ChartRenderer::ChartRenderer(ChartInput input)
    : m_input(std::move(input))
    , m_layout(layoutDiagram(m_input.diagram, offeredDiagramWidth)) {
    // Tab labels need both the option and a harp that tabHarp() can give; if either is missing,
    // the strip falls back to degrees or note names.
    const std::optional<TabHarp> harp =
        m_input.diagram.tabLabels ? m_input.diagram.tabHarp() : std::nullopt;
    if (harp) {
        // Each note's preferred tab from the lowest tonic, as the screen's cards show it.
        const Pitch root = scalePlaybackRoot(m_input.diagram);
        QList<std::optional<Pitch>> notes;
        for (const ScaleTone& tone : m_input.scaleNotes) {
            notes.append(scaleNotePitch(root, tone));
        }
        // A note without a tab still gets a label, a dash, so that label i keeps belonging to
        // scale note i. paintScaleStrip() reads both lists with the same index.
        for (const TabLabel& label : tabLabelsFor(m_input.diagram.locale, *harp, notes)) {
            m_stripLabels.append(label.text.isEmpty() ? QStringLiteral("–") : label.text);
        }
    } else {
        for (const ScaleTone& tone : m_input.scaleNotes) {
            m_stripLabels.append(m_input.diagram.numbers ? tone.degree.label() : tone.name());
        }
    }
    // One size is computed from all the labels together, so the cards share it.
    m_stripLabelSize = noteLabelSize(m_stripLabels);

    const qreal headerHeight = QFontMetricsF(chartFont(headerPixelSize, QFont::Bold)).height();
    const qreal headerWidth =
        QFontMetricsF(chartFont(headerPixelSize, QFont::Bold)).horizontalAdvance(m_input.header);
    // Seven cards take 7 × 40 + 6 × 4 = 304. With no scale notes the maximum keeps the gap count
    // from going to -1, and the width is 0.
    const qreal stripWidth = m_stripLabels.size() * cardWidth +
                             std::max<qsizetype>(0, m_stripLabels.size() - 1) * cardSpacing;
    // The row is as high as the taller of swatch and text, as both are centred on its middle line.
    const qreal legendHeight =
        std::max(swatchSize, QFontMetricsF(chartFont(legendPixelSize, QFont::Normal)).height());
    const QFontMetricsF tabMetrics(tabFont());
    qreal tabWidth = 0;
    for (const QString& line : m_input.tabLines) {
        tabWidth = std::max(tabWidth, tabMetrics.horizontalAdvance(line));
    }
    // The widest block sets the page's width, so a long header or tab line widens the chart
    // instead of being cut.
    const qreal contentWidth =
        std::max({m_layout.size.width(), stripWidth, legendWidth(legendItems(m_input.diagram)),
                  headerWidth, tabWidth});
    const qreal width = contentWidth + 2 * margin;
    // Gives the left edge that centres a block of width w: on a page 808 wide, a strip of 304
    // starts at 252.
    const auto centred = [width](qreal w) { return (width - w) / 2; };

    // From here y is the top of the next free space. Each block is placed at y and then moves it
    // by its height and gap, so the order of these steps is the order on the page.
    qreal y = margin;
    m_headerRect = QRectF(margin, y, contentWidth, headerHeight);
    y += headerHeight + headerGap;
    m_diagramOrigin = QPointF(centred(m_layout.size.width()), y);
    y += m_layout.size.height() + stripGap;
    m_stripRect = QRectF(centred(stripWidth), y, stripWidth, cardHeight);
    y += cardHeight + legendGap;
    const qreal legendW = legendWidth(legendItems(m_input.diagram));
    m_legendRect = QRectF(centred(legendW), y, legendW, legendHeight);
    y += legendHeight;
    // The gap is added only together with the block, so a chart without a tab gets no empty band.
    // The piano below does the same.
    if (!m_input.tabLines.isEmpty()) {
        y += tabGap;
        m_tabRect = QRectF(centred(tabWidth), y, tabWidth + 1,
                           tabMetrics.lineSpacing() * m_input.tabLines.size());
        y += m_tabRect.height();
    }
    if (m_input.piano) {
        // The keyboard as the screen shows it at rest: nothing lit, names or degrees as the
        // diagram labels its cells.
        const DiagramInput& diagram = m_input.diagram;
        PianoInput piano;
        piano.range = *m_input.piano;
        // The lambdas capture the diagram input by value, although the local is a reference, so
        // they do not depend on this renderer staying where it is.
        piano.nameOf = [diagram](Pitch pitch) { return diagram.name(pitch); };
        if (diagram.numbers) {
            piano.degreeOf = [diagram](Pitch pitch) { return diagram.degreeLabel(pitch); };
        }
        piano.locale = diagram.locale;
        m_pianoKeys = pianoKeyLooks(piano);
        y += pianoGap;
        // The keyboard takes the diagram's width, not the content's, so it lines up with the
        // diagram when a longer text has widened the page.
        m_pianoRect = QRectF(centred(m_layout.size.width()), y, m_layout.size.width(),
                             PianoKeyboard::baseHeight);
        y += m_pianoRect.height();
    }
    // Adds the bottom margin; y is now the height of the whole page.
    y += margin;
    m_size = QSizeF(width, y);
}

// The layout's rectangles start at the diagram's own corner, so the result is shifted by the same
// origin that paintDiagram() translates by. An unknown id gives a null rectangle.
QRectF ChartRenderer::cellRect(const QString& cellId) const {
    for (const DiagramLayout::Cell& placed : m_layout.cells) {
        if (placed.cell.id() == cellId) {
            return placed.rect.translated(m_diagramOrigin);
        }
    }
    return {};
}

void ChartRenderer::paint(QPainter& painter, const QRectF& target) const {
    // Written as a negated comparison so that a NaN size is refused as well as zero or a negative
    // one; the divisions below need positive sizes.
    if (!(m_size.width() > 0) || !(m_size.height() > 0) || target.isEmpty()) {
        return;
    }
    // The smaller ratio lets the whole chart fit. For a chart of 808 × 400 in a target of 1616 ×
    // 600 the ratios are 2 and 1.5, so it is drawn 1212 wide with 202 left free on either side.
    const qreal scale =
        std::min(target.width() / m_size.width(), target.height() / m_size.height());
    painter.save();
    // The translation comes before the scaling, so it is counted in the target's units; after
    // scale() it would be multiplied too.
    painter.translate(target.center().x() - m_size.width() * scale / 2,
                      target.center().y() - m_size.height() * scale / 2);
    painter.scale(scale, scale);
    // Fills the chart's own area only; what is left of the target around it stays as it was.
    painter.fillRect(QRectF(QPointF(0, 0), m_size), QColor::fromRgba(palette::white));
    paintHeader(painter);
    paintDiagram(painter);
    paintScaleStrip(painter);
    paintLegend(painter);
    paintTab(painter);
    paintPiano(painter);
    painter.restore();
}

void ChartRenderer::paintHeader(QPainter& painter) const {
    painter.save();
    painter.setFont(chartFont(headerPixelSize, QFont::Bold));
    painter.setPen(QColor::fromRgba(palette::text));
    // The rectangle spans the content width, which is never less than the measured header, so the
    // centred text has room.
    painter.drawText(m_headerRect, Qt::AlignHCenter | Qt::AlignVCenter, m_input.header);
    painter.restore();
}

void ChartRenderer::paintDiagram(QPainter& painter) const {
    painter.save();
    painter.translate(m_diagramOrigin);
    if (m_layout.holeBar) {
        HoleNumberBar::paintBar(painter, m_layout.holeBar->rect, m_layout.holeBar->holes,
                                m_layout.holeBar->cellWidth, m_layout.holeBar->textScale);
    }
    for (const DiagramLayout::Indicator& indicator : m_layout.indicators) {
        SliderIndicator::paintMarker(painter, indicator.rect, m_layout.metrics.sliderColumnWidth,
                                     SliderIndicator::isPressedRow(indicator.row));
    }
    for (const DiagramLayout::Cell& placed : m_layout.cells) {
        NoteCell::paintCell(painter, placed.rect, placed.look);
    }
    painter.restore();
}

void ChartRenderer::paintScaleStrip(QPainter& painter) const {
    for (int i = 0; i < m_stripLabels.size(); ++i) {
        // Cards repeat every 44 pixels: the third one, i = 2, starts 88 to the right of the
        // strip's left edge.
        const QRectF card(m_stripRect.left() + i * (cardWidth + cardSpacing), m_stripRect.top(),
                          cardWidth, cardHeight);
        ScaleCardStrip::paintCard(painter, card, roleFill(m_input.scaleNotes[i].role()),
                                  m_stripLabels[i], m_stripLabelSize);
    }
}

void ChartRenderer::paintTab(QPainter& painter) const {
    if (m_input.tabLines.isEmpty()) {
        return;
    }
    painter.save();
    const QFont font = tabFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(palette::text));
    for (int i = 0; i < m_input.tabLines.size(); ++i) {
        // Drawing at a point places the text's baseline there, hence the added ascent. Lines
        // advance by the same lineSpacing() the constructor used to reserve the height.
        painter.drawText(QPointF(m_tabRect.left(),
                                 m_tabRect.top() + i * metrics.lineSpacing() + metrics.ascent()),
                         m_input.tabLines[i]);
    }
    painter.restore();
}

void ChartRenderer::paintPiano(QPainter& painter) const {
    // The keys are filled in only when the input has a piano range; without one m_pianoRect was
    // never set either.
    if (!m_pianoKeys.isEmpty()) {
        PianoKeyboard::paintKeys(painter, m_pianoRect, m_pianoKeys, {}, 1.0);
    }
}

void ChartRenderer::paintLegend(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = chartFont(legendPixelSize, QFont::Normal);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    qreal x = m_legendRect.left();
    for (const LegendItem& item : legendItems(m_input.diagram)) {
        const QRectF swatch(x, m_legendRect.center().y() - swatchSize / 2, swatchSize, swatchSize);
        // Cleared in each round, since the text below sets a pen that would otherwise outline the
        // next swatch.
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.role ? roleFill(*item.role)
                                   : QColor::fromRgba(palette::outsideScaleFill));
        painter.drawRoundedRect(swatch, swatchRadius, swatchRadius);
        if (!item.role) {
            // The ring a valved bend cell shows, over a plain swatch.
            painter.save();
            // The border is given only a size and paints from the origin, so the origin is moved
            // to the swatch; the inner save and restore keep that shift from the text and the
            // following items.
            painter.translate(swatch.topLeft());
            DashedNoteBorder(QColor::fromRgba(palette::outsideScaleFill),
                             QColor::fromRgba(palette::valvedBendRing))
                .paint(painter, swatch.size());
            painter.restore();
        }
        x += swatchSize + swatchTextGap;
        const qreal textWidth = metrics.horizontalAdvance(item.text);
        painter.setPen(QColor::fromRgba(palette::text));
        // The rectangle is a pixel wider than the measured text to leave room for rounding. x
        // still advances by the bare width, so the row ends where legendWidth() says.
        painter.drawText(QRectF(x, m_legendRect.top(), textWidth + 1, m_legendRect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, item.text);
        x += textWidth + legendItemGap;
    }
    painter.restore();
}

} // namespace reedwise
