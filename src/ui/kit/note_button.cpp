/*
 * Feeds mouse, key, focus and accessibility input on a button into its NotePress, and paints the
 * press overlay, the face and the focus ring. A left press sounds the note and starts the
 * long-press wait; on release pointerUp() tells whether a long press ended, and if not, the base
 * class may emit clicked(). Every clicked() ends in m_press.activated(), where m_releasingPointer
 * tells a pointer's tap from a click by key or accessibility. A lost grab, hiding and disabling
 * all meet in cancelPointer().
 */
#include "ui/kit/note_button.h"

#include "presentation/palette.h"
#include "ui/kit/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>

namespace reedwise {

namespace {

// One accessible node: a button with the label, its press action, and no children.
class NoteButtonAccessible : public QAccessibleWidget {
public:
    explicit NoteButtonAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    // No children but an open menu.
    int childCount() const override { return menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && menu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* node) const override {
        return node && menu() && node->object() == menu() ? 0 : -1;
    }

    // The name is the accessibleName property just as it stands, without the base class's
    // fallbacks; other texts still come from the base.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    // The cast holds because the factory below makes this node only for objects whose class is, or
    // derives from, reedwise::NoteButton. With no open menu this is null and the node has no
    // children.
    QMenu* menu() const { return static_cast<NoteButton*>(widget())->openMenu(); }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // Press goes through click(), so it reaches m_press.activated(false) by way of clicked() and
    // plays the short note; a disabled button ignores it.
    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) {
            static_cast<QAbstractButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Qt asks with the object's own class name first and then with those of its base classes, so
// subclasses get this node too. Null lets it go on asking.
QAccessibleInterface* noteButtonAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::NoteButton") && object && object->isWidgetType()) {
        return new NoteButtonAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

NoteButton::NoteButton(Callback onPlay, Callback onSustain, Callback onRelease, qreal radius,
                       QWidget* child, const QString& key, QWidget* parent)
    : QAbstractButton(parent)
    , m_press(std::move(onPlay), std::move(onSustain), std::move(onRelease))
    , m_radius(radius)
    , m_child(child) {
    installAccessibleFactory<noteButtonAccessibleFactory>();

    setObjectName(key);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    if (m_child) {
        m_child->setParent(this);
        // Without this the child, which covers the whole button, would take the presses itself.
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Activation without a pointer (keyboard, accessibility) arrives as a click only.
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_press.activated(m_releasingPointer); });
}

// A platform interval of 800 ms becomes 500; one of 400 stays 400.
int NoteButton::longPressInterval() {
    return std::min(QGuiApplication::styleHints()->mousePressAndHoldInterval(),
                    maxLongPressInterval);
}

void NoteButton::setFacePainter(FacePainter paint) {
    m_paintFace = std::move(paint);
    update();
}

void NoteButton::paintEvent(QPaintEvent*) {
    const bool ring = !m_child && showsFocusRing();
    if (!isDown() && !ring && !m_paintFace) {
        return;
    }
    QPainter painter(this);
    if (isDown()) {
        // Saved and restored so that the overlay's brush, missing pen and antialiasing do not
        // carry over into the face painter.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(palette::pressOverlay));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.restore();
    }
    if (m_paintFace) {
        m_paintFace(painter, QRectF(rect()));
    }
    // Over everything else.
    if (ring) {
        paintFocusRing(painter, QRectF(rect()), m_radius);
    }
}

void NoteButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_child) {
        m_child->setGeometry(rect());
    }
}

void NoteButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The base class first sets the button down, which paintEvent() shows as the overlay; then the
    // note starts.
    QAbstractButton::mousePressEvent(event);
    m_press.pointerDown(event->position(), longPressInterval());
}

void NoteButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A long press has ended and its note is already released. The base handler is skipped so that
    // no clicked() follows, which is why the button must be put up by hand here.
    if (m_press.pointerUp()) {
        setDown(false);
        event->accept();
        return;
    }
    // Released inside: clicked() recognises the tap. Released outside: the tap is cancelled.
    m_releasingPointer = true;
    // The base emits clicked() inside this call, so the flag is true just while the constructor's
    // lambda runs for a pointer's tap. Left set, it would silence the next activation by key.
    QAbstractButton::mouseReleaseEvent(event);
    m_releasingPointer = false;
}

void NoteButton::mouseMoveEvent(QMouseEvent* event) {
    // Passed on first, so that a drag beyond the start distance ends the pending long press even
    // while the pointer is still inside the button.
    m_press.pointerMoved(event->position());
    QAbstractButton::mouseMoveEvent(event);
}

void NoteButton::keyPressEvent(QKeyEvent* event) {
    if (m_focusRing.keyUsed()) {
        focusRingChanged();
    }
    // Shift+F10 and the Menu key ask for the context menu, whether or not the platform makes
    // the request itself (a second one finds the menu open).
    if ((event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)) {
        // The request is delivered before sendEvent() returns, so it can live on the stack. A
        // keyboard request has no pointer position, so the button's centre stands in for it.
        const QPoint centre = rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre));
        QCoreApplication::sendEvent(this, &request);
        event->accept();
        return;
    }
    // Enter and Return activate the button as Space does.
    if (activatesLikeSpace(*event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NoteButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    m_focusRing.focusIn(*event);
    focusRingChanged();
}

void NoteButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    m_focusRing.focusOut(*event);
    focusRingChanged();
}

void NoteButton::focusRingChanged() {
    update();
    if (m_child) {
        m_child->update();
    }
}

// One lost pointer may be reported by several events. That does no harm: the second call finds the
// press flags clear and releases nothing.
void NoteButton::cancelPointer() {
    if (isDown()) {
        setDown(false);
    }
    m_press.cancel();
}

void NoteButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    cancelPointer();
}

void NoteButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // m_press keeps flags of its own, so it is cancelled here even when the base class has already
    // put the button up.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        cancelPointer();
    }
}

bool NoteButton::event(QEvent* event) {
    if (NotePress::cancelsPointer(event->type())) {
        cancelPointer();
    }
    return QAbstractButton::event(event);
}

} // namespace reedwise
