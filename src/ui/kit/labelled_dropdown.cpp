#include "ui/kit/labelled_dropdown.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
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

int typeAheadIndex(const QStringList& texts, int current, const QString& search, bool fresh) {
    if (texts.isEmpty() || search.isEmpty()) {
        return -1;
    }
    // A new search, or one key pressed again and again ("mmm"), moves on past the current
    // item; a longer search ("mi") may stay on it.
    const bool sameKey = search.count(search.front()) == search.size();
    const QString needle = sameKey ? search.left(1) : search;
    const int count = int(texts.size());
    const int start = fresh || sameKey ? current + 1 : std::max(0, current);
    for (int step = 0; step < count; ++step) {
        const int i = ((start + step) % count + count) % count;
        if (texts[i].startsWith(needle, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

bool LabelledDropdown::typeAhead(const QKeyEvent& event, int current, int& found) {
    const QString typed = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (typed.isEmpty() || !typed.front().isPrint() || typed.front().isSpace() ||
        (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) {
        return false;
    }
    const bool fresh = !m_typed.isValid() ||
                       m_typed.elapsed() > QApplication::keyboardInputInterval() ||
                       m_search.isEmpty();
    m_search = fresh ? typed : m_search + typed;
    m_typed.start();
    QStringList texts;
    for (const DropdownItem& item : m_model.items) {
        texts.append(item.text);
    }
    found = typeAheadIndex(texts, current, m_search, fresh);
    return true;
}

void LabelledDropdown::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Alt+Down, Alt+Up and F4 open the menu as a combo box does; Space, Enter and Return click.
    if (event->key() == Qt::Key_F4 ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
         modifiers == Qt::AltModifier)) {
        event->accept();
        openMenu();
        return;
    }
    // On the closed field the arrows, Home and End step through the items, and typing picks
    // the next item that starts with the typed text: each such step is a choice.
    const int count = int(m_model.items.size());
    const int current = selectedIndex();
    int target = -2;
    if (modifiers == Qt::NoModifier && count > 0) {
        switch (event->key()) {
        case Qt::Key_Down:
            target = std::min(count - 1, current + 1);
            break;
        case Qt::Key_Up:
            target = current < 0 ? 0 : std::max(0, current - 1);
            break;
        case Qt::Key_Home:
            target = 0;
            break;
        case Qt::Key_End:
            target = count - 1;
            break;
        default:
            break;
        }
    }
    int found = -1;
    if (target == -2 && count > 0 && typeAhead(*event, current, found)) {
        target = found;
    }
    if (target != -2) {
        event->accept();
        if (target >= 0 && target != current) {
            choose(m_model.items[target].value);
        }
        return;
    }
    FocusRingButton::keyPressEvent(event);
}

bool LabelledDropdown::eventFilter(QObject* watched, QEvent* event) {
    // Typing in the open menu moves to the next item that starts with the typed text; Enter
    // then chooses it.
    // (The type first: a menu being destroyed is no QMenu any more.)
    if (event->type() == QEvent::KeyPress && m_menu && watched == m_menu.data()) {
        QMenu* menu = m_menu;
        const QList<QAction*> items = m_menuItems;
        const int current = int(items.indexOf(menu->activeAction()));
        int found = -1;
        if (typeAhead(*static_cast<QKeyEvent*>(event), current, found)) {
            if (found >= 0 && found < items.size()) {
                menu->setActiveAction(items[found]);
            }
            return true;
        }
    }
    return FocusRingButton::eventFilter(watched, event);
}

QPoint LabelledDropdown::menuPosition(QSize menuSize) const {
    // Below the field, moved left and if need be up so that the menu stays inside the window.
    const QWidget* top = window();
    const QRect inside(top->mapToGlobal(QPoint(0, 0)), top->size());
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    int x = field.left();
    x = std::max(inside.left(), std::min(x, inside.right() + 1 - menuSize.width()));
    int y = field.bottom() + 1;
    if (y + menuSize.height() > inside.bottom() + 1) {
        if (field.top() - menuSize.height() >= inside.top()) {
            y = field.top() - menuSize.height();
        } else {
            y = std::max(inside.top(), inside.bottom() + 1 - menuSize.height());
        }
    }
    return {x, y};
}

void LabelledDropdown::openMenu() {
    if (m_menu || m_model.items.isEmpty()) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(objectName() + QStringLiteral("-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Slim items, so that short texts fit a menu as narrow as its field.
    menu->setStyleSheet(
        QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 0px; }"
                       "QMenu::item { padding: 4px 3px 4px 16px; }"
                       "QMenu::item:selected { background: %2; color: %3; }"
                       "QMenu::indicator { width: 10px; height: 10px; left: 3px; }")
            .arg(colorOf(palette::dividerLine).name(QColor::HexRgb),
                 colorOf(palette::ink).name(QColor::HexRgb),
                 colorOf(palette::white).name(QColor::HexRgb)));
    const int selected = selectedIndex();
    QAction* selectedAction = nullptr;
    QList<QAction*> actions;
    for (qsizetype i = 0; i < m_model.items.size(); ++i) {
        const DropdownItem& item = m_model.items[i];
        QAction* action = menu->addAction(menuText(item.text));
        // Only the selected item carries a check mark (and says so to a screen reader).
        action->setCheckable(i == selected);
        action->setChecked(i == selected);
        const int value = item.value;
        // triggered is the user's choice: it fires for the selected item as well.
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
        if (i == selected) {
            selectedAction = action;
        }
        actions.append(action);
        if (item.dividerBelow && i + 1 < m_model.items.size()) {
            menu->addSeparator();
        }
    }
    QList<QAction*> commandActions;
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        if (i == 0) {
            menu->addSeparator();
        }
        const DropdownCommand& command = m_commands[i];
        QAction* action = menu->addAction(menuText(command.text));
        action->setObjectName(command.key);
        connect(action, &QAction::triggered, this, [this, i] { runCommand(int(i)); });
        commandActions.append(action);
    }
    // The space of an item around its text, as the style lays it out.
    const QFontMetrics metrics(menu->font());
    int widestText = 0;
    int widestWhole = 0;
    for (const DropdownItem& item : m_model.items) {
        const int advance = metrics.horizontalAdvance(item.text);
        widestText = std::max(widestText, advance);
        if (!item.singleLine) {
            widestWhole = std::max(widestWhole, advance);
        }
    }
    for (const DropdownCommand& command : m_commands) {
        widestText = std::max(widestText, metrics.horizontalAdvance(command.text));
    }
    const int chrome = std::max(0, menu->sizeHint().width() - widestText);
    // As wide as the field unless told otherwise; an item that must show whole widens it.
    int width = m_model.menuWidth.value_or(this->width());
    if (!m_model.menuWidth && widestWhole > 0) {
        width = std::max(width, widestWhole + chrome);
    }
    width = std::max(1, width);
    menu->setFixedWidth(width);
    const int textRoom = std::max(1, width - chrome);
    for (qsizetype i = 0; i < m_model.items.size(); ++i) {
        const DropdownItem& item = m_model.items[i];
        if (item.singleLine && metrics.horizontalAdvance(item.text) > textRoom) {
            actions[i]->setText(menuText(metrics.elidedText(item.text, Qt::ElideRight, textRoom)));
            actions[i]->setToolTip(item.text);
        }
    }
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const QString& text = m_commands[i].text;
        if (metrics.horizontalAdvance(text) > textRoom) {
            commandActions[i]->setText(
                menuText(metrics.elidedText(text, Qt::ElideRight, textRoom)));
            commandActions[i]->setToolTip(text);
        }
    }
    connect(menu, &QMenu::aboutToHide, this, [this] { update(); });
    connect(menu, &QObject::destroyed, this, [this] { update(); });
    menu->installEventFilter(this);
    m_menu = menu;
    m_menuItems = actions;
    m_search.clear();
    if (selectedAction) {
        menu->setActiveAction(selectedAction);
    }
    menu->popup(menuPosition(QSize(width, menu->sizeHint().height())));
    update();
}

void LabelledDropdown::runCommand(int index) {
    if (QMenu* menu = m_menu) {
        m_menu = nullptr;
        menu->close();
    }
    if (index < 0 || index >= m_commands.size()) {
        return;
    }
    // Queued: the menu has closed, and an accessible press has had its answer, before a
    // command's dialog runs.
    const std::function<void()> run = m_commands[index].run;
    if (run) {
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    }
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
