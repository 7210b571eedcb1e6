/*
 * Paints a row of note cards in one widget and handles their input, so that each card still
 * behaves as a button for mouse, keyboard and screen reader. setCards() replaces the contents and
 * starts the fill animations; painting then reads the shown fills, which may lag behind the cards'
 * own. Mouse, key and accessible presses all end in activateCard(). Shown fills, animations and
 * accessible ids are lists that run parallel to the cards by index, so whatever changes the number
 * of cards has to keep them in step.
 */
#include "ui/scale/scale_card_strip.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"
#include "ui/kit/note_label.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <cmath>

namespace reedwise {

namespace {

// One card as a button of its own; it reads the strip's current card at its index.
class ScaleCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds an index and no card data, so after setCards() the same node speaks for whatever card
    // now stands at that place.
    ScaleCardAccessible(ScaleCardStrip* strip, int index)
        : m_strip(strip)
        , m_index(index) {}

    // False once the strip is gone or has fewer cards than this index needs; the methods that read
    // the card check this first.
    bool isValid() const override { return m_strip && m_index < m_strip->cards().size(); }
    // A card is painted and has no QObject behind it, so events about it must be built from the
    // node itself.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_strip ? m_strip->window()->windowHandle() : nullptr;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_strip ? QAccessible::queryAccessibleInterface(m_strip.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) {
            return {};
        }
        return m_strip->cards().at(m_index).accessibleLabel;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // Card positions are fractional; rounding outwards gives a whole-pixel rectangle that
        // covers the card.
        const QRect local = m_strip->cardRect(m_index).toAlignedRect();
        return QRect(m_strip->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // The strip remembers its focused card while it lacks keyboard focus, so both conditions
        // are needed.
        s.focused = m_strip->hasFocus() && m_strip->focusedCard() == m_index;
        s.invisible = !m_strip->isVisible();
        s.offscreen = !m_strip->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            // The cast matters: with two base classes the action part lies at another address than
            // the QAccessibleInterface part, and the caller gets a bare void pointer.
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        // Takes the same way as a tap or a key, but leaves the strip's focused card as it was.
        if (actionName == pressAction() && isValid()) {
            m_strip->activateCard(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ScaleCardStrip> m_strip;
    int m_index;
};

// The strip as a group whose children are the cards.
class ScaleCardStripAccessible : public QAccessibleWidget {
public:
    explicit ScaleCardStripAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Grouping) {}

    ScaleCardStrip* strip() const { return static_cast<ScaleCardStrip*>(widget()); }

    int childCount() const override { return int(strip()->cards().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        return strip()->cardAccessible(index);
    }
    int indexOfChild(const QAccessibleInterface* node) const override {
        return strip()->indexOfCardAccessible(node);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // A point in the gap between two cards gives -1 and so no child.
        const int index = strip()->cardAt(strip()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        return strip()->hasFocus() ? child(strip()->focusedCard()) : nullptr;
    }
};

// Qt passes the class name with its namespace. For any other class the null result lets Qt go on
// to the next factory.
QAccessibleInterface* stripAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::ScaleCardStrip") && object &&
        object->isWidgetType()) {
        return new ScaleCardStripAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

ScaleCardStrip::ScaleCardStrip(std::function<void(Pitch)> play, QWidget* parent)
    : QWidget(parent)
    , m_play(std::move(play)) {
    installAccessibleFactory<stripAccessibleFactory>();
    setObjectName(QStringLiteral("scale-cards"));
    setFocusPolicy(Qt::StrongFocus);
}

ScaleCardStrip::~ScaleCardStrip() {
    // Registered nodes belong to Qt's accessibility cache, not to the strip, so they must be
    // removed by id or they would outlive it there.
    for (const QAccessible::Id id : m_cardAccessibleIds) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

// Removes nodes from the end until at most count remain, so the ids left still match their card
// indexes. With five nodes and a count of 3, node 4 goes first and then node 3. Nodes are made on
// demand, so there may be fewer than count, and then nothing happens.
void ScaleCardStrip::dropAccessibleFrom(int count) {
    while (m_cardAccessibleIds.size() > count) {
        const QAccessible::Id id = m_cardAccessibleIds.takeLast();
        if (QAccessibleInterface* node = QAccessible::accessibleInterface(id)) {
            // Sent before the deletion, while listeners can still reach the node.
            QAccessibleEvent event(node, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
        QAccessible::deleteAccessibleInterface(id);
    }
}

void ScaleCardStrip::setCards(QList<ScaleCard> cards, QSizeF labelSize, QSizeF cardSize,
                              qreal spacing, bool animate) {
    const QList<ScaleCard> previous = m_cards;
    // The same cards in the same places: only those that changed are repainted.
    const bool samePlaces = previous.size() == cards.size() && labelSize == m_labelSize &&
                            cardSize == m_cardSize && spacing == m_spacing;
    // Comes before the new cards are stored, so the nodes being dropped still have their card when
    // their end is announced.
    dropAccessibleFrom(int(cards.size()));
    m_cards = std::move(cards);
    m_labelSize = labelSize;
    m_cardSize = cardSize;
    m_spacing = spacing;
    const qsizetype count = m_cards.size();
    // Shrinking destroys the animations of the removed cards; growing adds null entries, which the
    // loop below fills.
    m_animations.resize(size_t(count));
    m_shownFills.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QColor target = m_cards[i].fill;
        auto& animation = m_animations[size_t(i)];
        if (!animation) {
            animation = std::make_unique<QVariantAnimation>();
            animation->setDuration(fillAnimationMs);
            // The lambda knows its card by index, so an animation stays with the place in the row
            // and serves later cards there too. Each step repaints that one card.
            connect(animation.get(), &QVariantAnimation::valueChanged, this,
                    [this, i](const QVariant& value) {
                        if (i < m_shownFills.size()) {
                            m_shownFills[i] = value.value<QColor>();
                            update(cardRect(int(i)).toAlignedRect());
                        }
                    });
        }
        const bool running = animation->state() == QAbstractAnimation::Running;
        // The colour this place is already moving to, or the one it rests at. Comparing the target
        // with this, rather than with the colour shown now, lets a second call with the same fill
        // leave a running animation alone.
        const QColor heading = running ? animation->endValue().value<QColor>() : m_shownFills[i];
        if (samePlaces && !(previous[i] == m_cards[i])) {
            update(cardRect(int(i)).toAlignedRect());
        }
        if (target != heading) {
            animation->stop();
            // A place that had no card before has no colour to start from, so it takes its fill at
            // once.
            const bool fresh = i >= previous.size() || !m_shownFills[i].isValid();
            if (!animate || fresh || !isVisible()) {
                // No animation step will repaint this; the repaint comes from the check above or
                // from the full update at the end.
                m_shownFills[i] = target;
            } else {
                // Starts from the colour on screen, so a change halfway through an earlier
                // animation does not jump.
                animation->setStartValue(m_shownFills[i]);
                animation->setEndValue(target);
                animation->start();
            }
        }
        // Nodes read their label from the strip when asked, so a tool that already has the old
        // name must be told. Cards without a node yet need no event.
        if (i < m_cardAccessibleIds.size() &&
            (i >= previous.size() || previous[i].accessibleLabel != m_cards[i].accessibleLabel)) {
            if (QAccessibleInterface* node =
                    QAccessible::accessibleInterface(m_cardAccessibleIds[i])) {
                QAccessibleEvent event(node, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    // Keeps the focus in the row: with card 4 focused and three cards left it moves to card 2. An
    // empty strip gives 0, which the methods using it reject by their own range checks.
    if (m_focused >= count) {
        m_focused = int(std::max<qsizetype>(0, count - 1));
    }
    if (m_pressed >= count) {
        // The pressed card no longer exists, so the coming release must not play anything.
        m_pressed = -1;
    }
    // Sent after the new cards are stored, so a tool that now asks for the children gets the new
    // count.
    if (previous.size() != count && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    if (!samePlaces) {
        updateGeometry();
        update();
    }
}

// Cards lie one width plus one gap apart: at 36 wide with a gap of 4, card 2 starts at 80.
// Vertically they are centred in the widget's present height. The index is not checked.
QRectF ScaleCardStrip::cardRect(int index) const {
    return QRectF(index * (m_cardSize.width() + m_spacing), (height() - m_cardSize.height()) / 2,
                  m_cardSize.width(), m_cardSize.height());
}

int ScaleCardStrip::cardAt(QPointF position) const {
    for (int i = 0; i < m_cards.size(); ++i) {
        if (cardRect(i).contains(position)) {
            return i;
        }
    }
    // In a gap, or above, below or beside the row. Callers use -1 as "no card".
    return -1;
}

QColor ScaleCardStrip::shownFill(int index) const {
    return index >= 0 && index < m_shownFills.size() ? m_shownFills[index] : QColor();
}

void ScaleCardStrip::activateCard(int index) {
    // A card may have no pitch; pressing it is silent.
    if (index < 0 || index >= m_cards.size() || !m_cards[index].pitch) {
        return;
    }
    // The copy keeps the callable alive until it returns, even if the strip and its m_play go away
    // during the call.
    const std::function<void(Pitch)> play = m_play;
    if (play) {
        play(*m_cards[index].pitch);
    }
}

// Nodes are made in order up to the one asked for, so that the position of an id in the list is
// its card index. If node 0 exists and card 3 is wanted, nodes 1, 2 and 3 are registered. Qt owns
// them from then on; the strip keeps their ids.
QAccessibleInterface* ScaleCardStrip::cardAccessible(int index) {
    if (index < 0 || index >= m_cards.size()) {
        return nullptr;
    }
    while (m_cardAccessibleIds.size() <= index) {
        auto* node = new ScaleCardAccessible(this, int(m_cardAccessibleIds.size()));
        m_cardAccessibleIds.append(QAccessible::registerAccessibleInterface(node));
    }
    return QAccessible::accessibleInterface(m_cardAccessibleIds[index]);
}

// Looks among the nodes made so far and creates none, so a node of another widget gives -1.
int ScaleCardStrip::indexOfCardAccessible(const QAccessibleInterface* node) const {
    for (int i = 0; i < m_cardAccessibleIds.size(); ++i) {
        if (QAccessible::accessibleInterface(m_cardAccessibleIds[i]) == node) {
            return i;
        }
    }
    return -1;
}

QSize ScaleCardStrip::sizeHint() const {
    const qreal count = qreal(m_cards.size());
    // There is one gap fewer than cards: three cards of 36 with gaps of 4 need 108 + 8 = 116. The
    // max keeps an empty strip from counting a negative gap.
    return {int(std::ceil(count * m_cardSize.width() + std::max(0.0, count - 1) * m_spacing)),
            int(std::ceil(m_cardSize.height()))};
}

void ScaleCardStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_cards.size(); ++i) {
        const QRectF box = cardRect(i);
        // Uses the shown fill and not the card's own, which is already the final colour while an
        // animation runs.
        paintCard(painter, box, m_shownFills[i], m_cards[i].label, m_labelSize, i == m_pressed);
        if (hasFocus() && m_focusRing.visible() && i == m_focused) {
            paintFocusRing(painter, box, cornerRadius);
        }
    }
}

// Reads nothing from a strip, so it can draw on any painter; it sets its own rendering hint and
// restores the painter's state afterwards.
void ScaleCardStrip::paintCard(QPainter& painter, const QRectF& box, const QColor& fill,
                               const QString& label, QSizeF labelSize, bool pressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    // The shade goes over the fill but under the label, so the text keeps its full colour.
    if (pressed) {
        painter.setBrush(QColor::fromRgba(palette::pressOverlay));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    fittedNoteLabel(painter, box.adjusted(innerSpace, innerSpace, -innerSpace, -innerSpace), label,
                    labelSize, QColor::fromRgba(palette::text));
    painter.restore();
}

void ScaleCardStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = cardAt(event->position());
    // A press in a gap leaves the focused card as it was.
    if (m_pressed >= 0) {
        m_focused = m_pressed;
    }
    update();
}

void ScaleCardStrip::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the card cancels the press for good: coming back with the button still down does not
    // arm it again.
    if (m_pressed >= 0 && cardAt(event->position()) != m_pressed) {
        m_pressed = -1;
        update();
    }
}

void ScaleCardStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the card is activated, so the strip is already out of its pressed state when
    // the note callback runs.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // The first test is needed because a press and a release that both miss the cards would
    // compare as -1 == -1.
    if (pressed >= 0 && cardAt(event->position()) == pressed) {
        activateCard(pressed);
    }
}

// Indexes outside the row are ignored, so Left on the first card and Right on the last stay put
// without wrapping round.
void ScaleCardStrip::setFocusedCard(int index) {
    if (index == m_focused || index < 0 || index >= m_cards.size()) {
        return;
    }
    m_focused = index;
    update();
    announceFocusedCard();
}

void ScaleCardStrip::keyPressEvent(QKeyEvent* event) {
    // The ring is painted from m_focusRing, so a change there needs a repaint.
    if (m_focusRing.keyUsed()) {
        update();
    }
    // Repeats of a held Space are left out, so that holding it plays the note once.
    if (activatesLikeSpace(*event) || (event->key() == Qt::Key_Space && !event->isAutoRepeat())) {
        event->accept();
        activateCard(m_focused);
        return;
    }
    // Is -1 for an empty strip, which setFocusedCard() refuses.
    const int last = int(m_cards.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // Accepted even when the focus cannot move, so an arrow key at the end of the row does not
        // pass on to the parent widget.
        event->accept();
        setFocusedCard(m_focused - 1);
        return;
    case Qt::Key_Right:
        event->accept();
        setFocusedCard(m_focused + 1);
        return;
    case Qt::Key_Home:
        event->accept();
        setFocusedCard(0);
        return;
    case Qt::Key_End:
        event->accept();
        setFocusedCard(last);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Entry for a reason other than Tab, such as a click or the window becoming active again, keeps
// the remembered card.
void ScaleCardStrip::focusInEvent(QFocusEvent* event) {
    m_focusRing.focusIn(*event);
    // The strip is one stop: entered by Tab from either side, it starts at the first card.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_focused = 0;
    }
    QWidget::focusInEvent(event);
    update();
    // Qt announces the strip itself once this returns; the card is announced after it, so
    // that a screen reader ends on the card.
    QMetaObject::invokeMethod(this, &ScaleCardStrip::announceFocusedCard, Qt::QueuedConnection);
}

void ScaleCardStrip::announceFocusedCard() {
    // May run from the event queue, after the focus has moved on, so it is checked again here. The
    // card is read at that moment too, and its node is made if it does not exist yet.
    if (hasFocus() && QAccessible::isActive()) {
        if (QAccessibleInterface* node = cardAccessible(m_focused)) {
            QAccessibleEvent event(node, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void ScaleCardStrip::focusOutEvent(QFocusEvent* event) {
    m_focusRing.focusOut(*event);
    QWidget::focusOutEvent(event);
    update();
}

} // namespace reedwise
