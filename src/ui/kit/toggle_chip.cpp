/*
 * Implements a checkable button that draws itself and describes itself to assistive tools. Clicks
 * and accessible actions meet in activate(), which flips the checked state through setSelected()
 * and then emits the signal, while an owner calling setSelected() directly emits no toggledByUser.
 * The measured content size feeds both the size hint and the painting, so the two agree on where
 * the check mark and label go.
 */
#include "ui/kit/toggle_chip.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr qreal checkmarkSize = 14;
constexpr qreal checkmarkGap = 6;
constexpr qreal horizontalPadding = 8;
constexpr int minimumChipHeight = 32;

// A checkable button whose press and toggle actions both run the chip's one toggle path.
class ToggleChipAccessible : public QAccessibleWidget {
public:
    explicit ToggleChipAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    ToggleChip* chip() const { return static_cast<ToggleChip*>(widget()); }

    // The chip is a leaf: the count, lookup and index must all say so together, or a reader could
    // walk into children that another call denies.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // An explicit accessible name wins over the label. A chip that shows only a symbol has no
    // label to fall back on, so its owner has to give it a name.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return widget()->accessibleName().isEmpty() ? chip()->text()
                                                        : widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = chip()->selected();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }

    // activate() does not go through click(), which ignores disabled buttons, so the enabled check
    // has to be made here. A press or toggle on a disabled chip ends here and is not passed to the
    // base class.
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() || actionName == toggleAction()) {
            if (widget()->isEnabled()) {
                chip()->activate();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Matches the exact meta-object class name, namespace included, so renaming the class means
// changing this string too. Null leaves the object to other factories.
QAccessibleInterface* chipAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::ToggleChip") && object && object->isWidgetType()) {
        return new ToggleChipAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// The tick's three points are fractions of the box, so it scales with it: in a 14 x 14 box it runs
// from about (2.1, 7.3) down to (5.6, 10.6) and up to (12, 3.6). The painter's pen and brush are
// restored afterwards.
void paintCheckmark(QPainter& painter, const QRectF& box, QColor color) {
    QPainterPath tick;
    tick.moveTo(box.left() + 0.15 * box.width(), box.top() + 0.52 * box.height());
    tick.lineTo(box.left() + 0.4 * box.width(), box.top() + 0.76 * box.height());
    tick.lineTo(box.left() + 0.86 * box.width(), box.top() + 0.26 * box.height());
    painter.save();
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

} // namespace

ToggleChip::ToggleChip(const QString& key, QWidget* parent)
    : FocusRingButton(parent) {
    installAccessibleFactory<chipAccessibleFactory>();

    setObjectName(key);
    // Must come before any state is set: QAbstractButton ignores setChecked() on a button that is
    // not checkable.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // click() from the pointer, Space and Enter arrives here; nextCheckState leaves the flip
    // to activate().
    connect(this, &QAbstractButton::clicked, this, &ToggleChip::activate);
}

// Setting the present state again returns early, so assistive tools hear only of real changes.
void ToggleChip::setSelected(bool selected) {
    if (selected == isChecked()) {
        return;
    }
    setChecked(selected);
    QAccessible::State changed;
    // In this event the flag marks which state changed, not its new value, so it is true for
    // switching off as well.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// The state is flipped before the signal goes out, so a slot reading selected() sees the same
// value as the argument.
void ToggleChip::activate() {
    setSelected(!isChecked());
    emit toggledByUser(isChecked());
}

// Empty on purpose: QAbstractButton calls this during a click, before clicked is emitted. If it
// flipped the state as the base does, activate() would flip it straight back.
void ToggleChip::nextCheckState() {}

void ToggleChip::setSymbol(SymbolPainter painter, QSizeF size) {
    m_symbol = std::move(painter);
    m_symbolSize = size;
    updateGeometry();
    update();
}

void ToggleChip::setShowsCheckmark(bool shows) {
    m_showsCheckmark = shows;
    updateGeometry();
    update();
}

void ToggleChip::setPadded(bool padded) {
    m_padded = padded;
    updateGeometry();
    update();
}

// Measures the label, or the symbol in its place, plus the check mark while it is shown. A 50 x 18
// text on a checked chip gives 50 + 14 + 6 = 70 by 18.
QSizeF ToggleChip::contentSize() const {
    QSizeF label = m_symbol ? m_symbolSize
                            : QSizeF(QFontMetricsF(font()).horizontalAdvance(text()),
                                     QFontMetricsF(font()).height());
    if (m_showsCheckmark && isChecked()) {
        label.rwidth() += checkmarkSize + checkmarkGap;
        label.rheight() = std::max(label.height(), checkmarkSize);
    }
    return label;
}

// Adds padding on both sides and 2 for the border: content of 70 x 18 gives 70 + 16 + 2 = 88 wide
// and max(32, 18 + 8) = 32 high.
QSize ToggleChip::sizeHint() const {
    const QSizeF content = contentSize();
    const qreal padding = m_padded ? horizontalPadding : 0;
    return {int(std::ceil(content.width() + 2 * padding)) + 2,
            std::max(minimumChipHeight, int(std::ceil(content.height())) + 8)};
}

QSize ToggleChip::minimumSizeHint() const {
    return sizeHint();
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(palette::chipBorder), 1.0));
    painter.setBrush(QColor::fromRgba(isChecked() ? palette::chipSelectedFill : palette::chipFill));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    // The press overlay goes over the fill but under the label, so the text keeps its full colour.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(palette::pressOverlay));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }

    const QColor ink = QColor::fromRgba(palette::chipText);
    const QSizeF content = contentSize();
    qreal x = (width() - content.width()) / 2.0;
    const qreal cy = height() / 2.0;
    if (m_showsCheckmark && isChecked()) {
        paintCheckmark(painter, QRectF(x, cy - checkmarkSize / 2, checkmarkSize, checkmarkSize),
                       ink);
        x += checkmarkSize + checkmarkGap;
    }
    // Takes off what the check mark used, leaving the label's own width. In a chip 100 wide with
    // content of 70, x starts at 15 and moves to 35, so the label gets 70 - 20 = 50.
    const qreal labelWidth = content.width() - (x - (width() - content.width()) / 2.0);
    if (m_symbol) {
        m_symbol(painter, QRectF(x, cy - m_symbolSize.height() / 2, m_symbolSize.width(),
                                 m_symbolSize.height()));
    } else {
        painter.setPen(ink);
        painter.setFont(font());
        // Stops the label at the chip's right edge: in a chip 60 wide, that same label starts at
        // 15 and has 45 of its 50, so it is elided.
        const qreal room = std::min(labelWidth, width() - x);
        painter.drawText(
            QRectF(x, 0, room, height()), Qt::AlignCenter | Qt::TextSingleLine,
            QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(std::ceil(room))));
    }

    if (showsFocusRing()) {
        paintFocusRing(painter, QRectF(rect()), cornerRadius);
    }
}

} // namespace reedwise
