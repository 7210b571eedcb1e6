#include "ui/kit/labelled_dropdown.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr qreal cornerRadius = 3.0;
constexpr int arrowWidth = 10;
constexpr int arrowGap = 4;
constexpr int labelInset = 8;
constexpr int labelGap = 4;
// Space of a menu item around its text (the style's margins and check column).
constexpr int menuItemChrome = 48;

QColor colorOf(QRgb rgb) {
    return QColor::fromRgba(rgb);
}

QFont labelFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    if (base.pixelSize() > 0) {
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * 0.8)));
    } else {
        font.setPointSizeF(std::max(1.0, base.pointSizeF() * 0.8));
    }
    return font;
}

// Named by the field's label, valued by the selected text, opened by press or show-menu.
class LabelledDropdownAccessible : public QAccessibleWidget {
public:
    explicit LabelledDropdownAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    LabelledDropdown* dropdown() const { return static_cast<LabelledDropdown*>(widget()); }

    // The open menu is the field's child: popups are no children of the application's node,
    // so a screen reader walking the tree finds the items here.
    int childCount() const override { return dropdown()->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        QMenu* menu = dropdown()->menu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* node) const override {
        QMenu* menu = dropdown()->menu();
        return node && menu && node->object() == menu ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? dropdown()->model().label
                                                        : widget()->accessibleName();
        case QAccessible::Value:
        case QAccessible::Description:
            return dropdown()->shownText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expanded = dropdown()->menu() != nullptr;
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() || actionName == showMenuAction()) {
            if (widget()->isEnabled()) {
                dropdown()->openMenu();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* dropdownAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::LabelledDropdown") && object &&
        object->isWidgetType()) {
        return new LabelledDropdownAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

QString menuText(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

LabelledDropdown::LabelledDropdown(const QString& key, DropdownModel model, Callback onChanged,
                                   QWidget* parent)
    : FocusRingButton(parent)
    , m_model(std::move(model))
    , m_onChanged(std::move(onChanged)) {
    installAccessibleFactory<dropdownAccessibleFactory>();

    setObjectName(key);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &LabelledDropdown::openMenu);
}

LabelledDropdown::~LabelledDropdown() {
    delete m_menu;
}

QList<DropdownItem> LabelledDropdown::items(const QStringList& labels) {
    QList<DropdownItem> result;
    result.reserve(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i) {
        result.append(DropdownItem{int(i), labels[i]});
    }
    return result;
}

void LabelledDropdown::setModel(DropdownModel model) {
    const bool labelChanged = model.label != m_model.label;
    const QString before = shownText();
    m_model = std::move(model);
    if (labelChanged) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        updateGeometry();
    }
    if (shownText() != before) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

int LabelledDropdown::selectedIndex() const {
    for (qsizetype i = 0; i < m_model.items.size(); ++i) {
        if (m_model.items[i].value == m_model.value) {
            return int(i);
        }
    }
    return -1;
}

QString LabelledDropdown::shownText() const {
    const int index = selectedIndex();
    if (index < 0) {
        return {};
    }
    if (m_model.selectedLabels && index < m_model.selectedLabels->size()) {
        return m_model.selectedLabels->at(index);
    }
    return m_model.items[index].text;
}

int LabelledDropdown::labelHeight() const {
    return QFontMetrics(labelFont(font())).height();
}

QRectF LabelledDropdown::fieldRect() const {
    const qreal top = labelHeight() / 2.0;
    return QRectF(0, top, width(), height() - top);
}

QSize LabelledDropdown::sizeHint() const {
    const QFontMetrics metrics(font());
    int textWidth = 0;
    for (const QString& text : m_model.selectedLabels.value_or(QStringList{})) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
    }
    if (!m_model.selectedLabels) {
        for (const DropdownItem& item : m_model.items) {
            textWidth = std::max(textWidth, metrics.horizontalAdvance(item.text));
        }
    }
    const int labelWidth =
        QFontMetrics(labelFont(font())).horizontalAdvance(m_model.label) + 2 * labelInset;
    const int width = std::max(labelWidth, 2 * contentPadding + textWidth + arrowGap + arrowWidth);
    return {width, labelHeight() / 2 + 2 * contentPadding + metrics.height()};
}

QSize LabelledDropdown::minimumSizeHint() const {
    return {2 * contentPadding + arrowWidth, sizeHint().height()};
}

void LabelledDropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field = fieldRect();
    const bool focused = hasFocus() || m_menu;
    const qreal borderWidth = focused ? 2.0 : 1.0;
    const QRectF outline =
        field.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);

    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(palette::fieldFill));
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);

    // The label floats on the top edge: the border leaves a gap for it.
    const QFont small = labelFont(font());
    const QFontMetrics smallMetrics(small);
    const int available = std::max(0, width() - 2 * labelInset - 2 * labelGap);
    const QString label = smallMetrics.elidedText(m_model.label, Qt::ElideRight, available);
    const QRectF labelRect(labelInset + labelGap, 0, smallMetrics.horizontalAdvance(label),
                           labelHeight());
    painter.save();
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    if (!label.isEmpty()) {
        QPainterPath gap;
        gap.addRect(labelRect.adjusted(-labelGap, 0, labelGap, 0));
        clip = clip.subtracted(gap);
    }
    painter.setClipPath(clip);
    painter.setPen(
        QPen(colorOf(focused ? palette::fieldFocusBorder : palette::fieldBorder), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, cornerRadius, cornerRadius);
    painter.restore();

    painter.setFont(small);
    painter.setPen(colorOf(palette::fieldText));
    painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);

    // Content: the shown text, one line, cut with an ellipsis, left and centred vertically.
    const QRectF content =
        field.adjusted(contentPadding, contentPadding, -contentPadding, -contentPadding);
    const QRectF textRect = content.adjusted(0, 0, -(arrowGap + arrowWidth), 0);
    painter.setFont(font());
    const QString text = QFontMetrics(font()).elidedText(shownText(), Qt::ElideRight,
                                                         int(std::floor(textRect.width())));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

    // The drop-down arrow.
    const qreal cx = content.right() - arrowWidth / 2.0;
    const qreal cy = content.center().y();
    QPainterPath arrow;
    arrow.moveTo(cx - arrowWidth / 2.0, cy - 2.5);
    arrow.lineTo(cx + arrowWidth / 2.0, cy - 2.5);
    arrow.lineTo(cx, cy + 2.5);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(palette::fieldText));
    painter.drawPath(arrow);

    if (showsFocusRing()) {
        paintFocusRing(painter, field.adjusted(2, 2, -2, -2), cornerRadius);
    }
}

void LabelledDropdown::keyPressEvent(QKeyEvent* event) {
    // Alt+Down opens the menu as a combo box does; Space, Enter and Return click.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        openMenu();
        return;
    }
    FocusRingButton::keyPressEvent(event);
}

void LabelledDropdown::openMenu() {
    if (m_menu || m_model.items.isEmpty()) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName() + QStringLiteral("-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(
        QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 0px; }")
            .arg(colorOf(palette::dividerLine).name(QColor::HexRgb)));
    const int width = m_model.menuWidth.value_or(this->width());
    if (m_model.menuWidth) {
        menu->setFixedWidth(std::max(1, width));
    } else {
        menu->setMinimumWidth(width);
    }
    const QFontMetrics metrics(menu->font());
    const int textRoom = std::max(1, width - menuItemChrome);
    const int selected = selectedIndex();
    QAction* selectedAction = nullptr;
    for (qsizetype i = 0; i < m_model.items.size(); ++i) {
        const DropdownItem& item = m_model.items[i];
        const bool cut = item.singleLine && metrics.horizontalAdvance(item.text) > textRoom;
        QAction* action = menu->addAction(
            menuText(cut ? metrics.elidedText(item.text, Qt::ElideRight, textRoom) : item.text));
        // Only the selected item carries a check mark (and says so to a screen reader).
        action->setCheckable(i == selected);
        action->setChecked(i == selected);
        if (cut) {
            action->setToolTip(item.text);
        }
        const int value = item.value;
        // triggered is the user's choice: it fires for the selected item as well.
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
        if (i == selected) {
            selectedAction = action;
        }
        if (item.dividerBelow && i + 1 < m_model.items.size()) {
            menu->addSeparator();
        }
    }
    connect(menu, &QMenu::aboutToHide, this, [this] { update(); });
    connect(menu, &QObject::destroyed, this, [this] { update(); });
    m_menu = menu;
    if (selectedAction) {
        menu->setActiveAction(selectedAction);
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
    update();
}

void LabelledDropdown::choose(int value) {
    // A choice made through the accessible item does not close the menu by itself.
    if (QMenu* menu = m_menu) {
        m_menu = nullptr;
        menu->close();
    }
    // The owner may rebuild, or even replace, the dropdown from inside the callback.
    const Callback onChanged = m_onChanged;
    if (onChanged) {
        onChanged(value);
    }
}

} // namespace reedwise
