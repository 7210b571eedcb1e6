#include "ui/kit/link_button.h"

#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace reedwise {

namespace {

// A link with its text as its name and one press action.
class LinkButtonAccessible : public QAccessibleWidget {
public:
    explicit LinkButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<QAbstractButton*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            if (widget()->isEnabled()) {
                static_cast<QAbstractButton*>(widget())->click();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* linkButtonAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::LinkButton") && object && object->isWidgetType()) {
        return new LinkButtonAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

LinkButton::LinkButton(const QString& key, const QString& text, QFont font, QColor color,
                       QWidget* parent)
    : FocusRingButton(parent)
    , m_font(std::move(font))
    , m_color(color) {
    installAccessibleFactory<linkButtonAccessibleFactory>();
    setObjectName(key);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void LinkButton::setUnderlined(bool underlined) {
    m_underlined = underlined;
    update();
}

void LinkButton::setShrinkToFit(bool shrink) {
    m_shrink = shrink;
    updateGeometry();
    update();
}

void LinkButton::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void LinkButton::setLinkFont(const QFont& font) {
    if (font == m_font) {
        return;
    }
    m_font = font;
    updateGeometry();
    update();
}

qreal LinkButton::textScale() const {
    const qreal advance = QFontMetricsF(m_font).horizontalAdvance(text());
    if (!m_shrink || advance <= 0 || advance <= width()) {
        return 1.0;
    }
    return std::max<qreal>(0.0, width() / advance);
}

qreal LinkButton::ascent() const {
    return QFontMetricsF(m_font).ascent();
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))),
                 int(std::ceil(metrics.height())));
}

QSize LinkButton::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return m_shrink ? QSize(1, hint.height()) : hint;
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    font.setUnderline(m_underlined);
    const QFontMetricsF metrics(font);
    const qreal scale = textScale();
    const qreal advance = metrics.horizontalAdvance(text()) * scale;
    qreal x = 0;
    if (m_alignment & Qt::AlignHCenter) {
        x = (width() - advance) / 2;
    } else if (m_alignment & Qt::AlignRight) {
        x = width() - advance;
    }
    const qreal y = (height() - metrics.height() * scale) / 2 + metrics.ascent() * scale;
    painter.translate(x, y);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(QPointF(0, 0), text());
    painter.resetTransform();
    if (showsFocusRing()) {
        paintFocusRing(painter, QRectF(rect()), 2);
    }
}

} // namespace reedwise
