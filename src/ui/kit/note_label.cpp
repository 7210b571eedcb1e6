/*
 * Measures note labels and draws them, all in one bold style. Widths and shaped texts are cached
 * by text for the life of the program and dropped when the font database changes. A caller takes a
 * common box for a set of labels from noteLabelSize() and hands it to fittedNoteLabel() with each
 * label, so labels drawn into equal spaces come out at one scale.
 */
#include "ui/kit/note_label.h"

#include "ui/kit/shaped_text.h"
#include "ui/theme/poster_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace reedwise {

namespace {

// Label widths depend only on the text while the font database stays the same; a panel asks
// for the same few dozen labels on every rebuild.
QHash<QString, qreal>& widthCache() {
    static QHash<QString, qreal> cache;
    // The initialiser runs once, on the first call, so the application object must exist by then
    // for the cache to follow font changes.
    static const bool connected = [] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                             [] { widthCache().clear(); });
        }
        return true;
    }();
    Q_UNUSED(connected);
    return cache;
}

// The diagram repaints the same few dozen labels whenever the lit note moves.
const ShapedText& shapedLabel(const QString& text) {
    static QHash<QString, ShapedText> cache;
    static const bool connected = [] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                             [] { cache.clear(); });
        }
        return true;
    }();
    Q_UNUSED(connected);
    const auto it = cache.constFind(text);
    if (it != cache.cend()) {
        return *it;
    }
    // The reference points into the cache and holds only until the next insertion or clearing, so
    // it is for immediate use.
    return *cache.insert(text, shapeText(text, noteLabelStyle()));
}

qreal layoutWidth(const QString& text, Qt::LayoutDirection direction) {
    QTextLayout layout(text, noteLabelStyle());
    QTextOption option;
    option.setTextDirection(direction);
    // No wrapping and a line far wider than any label keep the text on one line, so its natural
    // width is the label's full width.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// The label style in face, Roboto Bold or the note face cut from it.
QFont noteLabelStyleIn(const QString& face) {
    QFont font(face);
    // Roboto has no ♭ or ♯: a bold face that has them, not a thin fallback.
    font.setFamilies({face, QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(noteLabelLineHeight));
    font.setWeight(QFont::Bold);
    // Hinting would fit the glyphs to the pixel grid at size 20, while fittedNoteLabel() draws
    // them at any scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QFont noteLabelStyle() {
    return noteLabelStyleIn(noteFaceFamily());
}

QFont noteLabelStyle(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const bool namesItsFonts = engine && engine->type() == QPaintEngine::SVG;
    return noteLabelStyleIn(namesItsFonts ? QStringLiteral("Roboto") : noteFaceFamily());
}

// The cache is keyed by text alone, so only left-to-right widths may go into it; noteLabelSize()
// measures other directions afresh.
qreal noteLabelWidth(const QString& text) {
    QHash<QString, qreal>& cache = widthCache();
    const auto it = cache.constFind(text);
    if (it != cache.cend()) {
        return *it;
    }
    const qreal width = layoutWidth(text, Qt::LeftToRight);
    cache.insert(text, width);
    return width;
}

// The height is the fixed line height for any non-empty list: labels 12 and 18 wide give (18, 20).
QSizeF noteLabelSize(const QStringList& labels, Qt::LayoutDirection direction) {
    qreal width = 0;
    qreal height = 0;
    for (const QString& label : labels) {
        const qreal w =
            direction == Qt::LeftToRight ? noteLabelWidth(label) : layoutWidth(label, direction);
        width = std::max(width, w);
        height = std::max(height, noteLabelLineHeight);
    }
    return {width, height};
}

void fittedNoteLabel(QPainter& painter, const QRectF& space, const QString& text, QSizeF size,
                     QColor color) {
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(size.width() > 0) || !(size.height() > 0) || !(space.width() > 0) ||
        !(space.height() > 0)) {
        return;
    }
    // A 30 by 20 box in a 60 by 30 space gets min(2, 1.5) = 1.5, so it is drawn 45 by 30 with 7.5
    // left free on either side.
    const qreal scale = std::min(space.width() / size.width(), space.height() / size.height());
    const QPointF origin(space.center().x() - size.width() * scale / 2,
                         space.center().y() - size.height() * scale / 2);
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.setPen(color);
    // Negative when the text is wider than the box; it then sticks out equally on both sides.
    const qreal x = (size.width() - noteLabelWidth(text)) / 2;
    // In a box 20 high the baseline is at 17.109375, which leaves 2.890625 both above the capitals
    // and below the baseline.
    shapedLabel(text).draw(painter, QPointF(x, (noteLabelCapHeight + size.height()) / 2));
    painter.restore();
}

} // namespace reedwise
