#pragma once

#include "presentation/palette.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

class QPainter;

namespace reedwise {

// Roboto bold 20 (the note face) at line height 1.0: the one style of every note label.
QFont noteLabelStyle();
// The style for painter's device: a file that names its fonts rather than drawing them (SVG)
// names Roboto, whose Bold the note face is cut from and which its reader may have.
QFont noteLabelStyle(const QPainter& painter);

// Line height of a label in the note label style.
constexpr qreal noteLabelLineHeight = 20.0;
// Cap height of the note label style; the baseline rule centres capitals in the box.
constexpr qreal noteLabelCapHeight = 14.21875;

// The common box of a set of labels: the widest single-line layout and the tallest line,
// unscaled; (0, 0) for no labels.
QSizeF noteLabelSize(const QStringList& labels, Qt::LayoutDirection direction = Qt::LeftToRight);

// Unscaled advance width of one label in the note label style.
qreal noteLabelWidth(const QString& text);

// Draws text in a box of exactly size, baseline at (cap height + box height) / 2, centred;
// the box is scaled uniformly to the largest size that fits space and centred there. An empty
// box or space draws nothing.
void fittedNoteLabel(QPainter& painter, const QRectF& space, const QString& text, QSizeF size,
                     QColor color = QColor::fromRgba(palette::text));

} // namespace reedwise
