/*
 * Flows items from left to right and breaks them into lines by width. One routine, arrange(), does
 * both the measuring and the placing, so the height promised for a width matches what
 * setGeometry() then lays out. Empty items, such as hidden widgets, take neither room nor spacing.
 */
#include "ui/kit/wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace reedwise {

WrapLayout::WrapLayout(int itemSpacing, int lineSpacing, QWidget* parent)
    : QLayout(parent)
    , m_itemSpacing(itemSpacing)
    , m_lineSpacing(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout does not delete the items of its subclasses, so the layout, which owns them, has to.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrapLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// The preferred size is everything on one line; the height for narrower widths comes from
// heightForWidth().
QSize WrapLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_itemSpacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// Wide enough for the widest single item, since the others can wrap below it.
QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the total height, margins included, and moves items only when apply is set. With width
// 100, spacing 10 and items 40 wide, two end at 90; the third would end at 140 and wraps.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // QRect::right() is one less than the true edge, hence the + 1. The first test keeps an
        // item at the start of a line from wrapping and leaving a blank line above.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_lineSpacing;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + m_itemSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace reedwise
