#include "ui/screen/surface.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace reedwise {

// One item, centred horizontally and capped at maxContentWidth; full height inside margins.
class Surface::BandLayout : public QLayout {
public:
    explicit BandLayout(QWidget* parent)
        : QLayout(parent) {}
    ~BandLayout() override { delete m_item; }

    void addItem(QLayoutItem* item) override {
        delete m_item;
        m_item = item;
    }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override {
        if (index != 0) {
            return nullptr;
        }
        return std::exchange(m_item, nullptr);
    }
    int count() const override { return m_item ? 1 : 0; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

    QSize sizeHint() const override { return outer(m_item ? m_item->sizeHint() : QSize()); }
    QSize minimumSize() const override { return outer(m_item ? m_item->minimumSize() : QSize()); }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        const QMargins m = contentsMargins();
        const int inner = contentWidth(width - m.left() - m.right());
        return m_item->heightForWidth(inner) + m.top() + m.bottom();
    }

    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (!m_item) {
            return;
        }
        const QRect inner = rect.marginsRemoved(contentsMargins());
        const int width = contentWidth(inner.width());
        m_item->setGeometry(
            QRect(inner.left() + (inner.width() - width) / 2, inner.top(), width, inner.height()));
    }

private:
    static int contentWidth(int available) { return std::clamp(available, 0, maxContentWidth); }

    QSize outer(QSize inner) const {
        const QMargins m = contentsMargins();
        return QSize(std::min(std::max(inner.width(), 0), int(maxContentWidth)) + m.left() +
                         m.right(),
                     std::max(inner.height(), 0) + m.top() + m.bottom());
    }

    QLayoutItem* m_item = nullptr;
};

Surface::Surface(const QString& key, QWidget* content, const QMargins& margins,
                 QColor backgroundColor, QWidget* parent)
    : QWidget(parent)
    , m_layout(new BandLayout(this))
    , m_backgroundColor(backgroundColor) {
    setObjectName(key);
    // It paints every pixel of its band: what lies under an opaque band is never painted.
    setAttribute(Qt::WA_OpaquePaintEvent, m_backgroundColor.alpha() == 255);
    m_layout->setContentsMargins(margins);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setContent(content);
}

void Surface::setContent(QWidget* content) {
    if (m_content == content) {
        return;
    }
    if (m_content) {
        m_layout->removeWidget(m_content);
        delete m_content;
    }
    m_content = content;
    if (m_content) {
        m_layout->addWidget(m_content);
    }
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_backgroundColor);
}

} // namespace reedwise
