#pragma once

#include "ui/kit/focus_ring.h"
#include "ui/kit/note_press.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

#include <functional>

class QPainter;

namespace reedwise {

// A button that sounds its note at pointer down, sustains it on a long press and releases it
// when the long press ends or the pointer is cancelled. A tap plays once; keyboard or
// accessibility activation plays a short note. Its child view fills it and is drawn over the
// press effect. The button is announced as one node: its child is not announced separately.
class NoteButton : public QAbstractButton {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    NoteButton(Callback onPlay, Callback onSustain, Callback onRelease, qreal radius,
               QWidget* child, const QString& key, QWidget* parent = nullptr);

    bool pointerPressed() const { return m_press.pointerPressed(); }
    bool longPressActive() const { return m_press.longPressActive(); }
    qreal radius() const { return m_radius; }
    QWidget* child() const { return m_child; }
    // A part that the button paints over the press effect into its box, instead of a child
    // view: the same pixels, one widget fewer.
    using FacePainter = std::function<void(QPainter&, const QRectF&)>;
    void setFacePainter(FacePainter paint);
    // The keyboard-focus ring shows; the child, drawn over the button, paints it.
    bool showsFocusRing() const { return hasFocus() && m_focusRing.visible(); }

    // The longest wait before a held press sustains: the short note lasts 0.65 s and fades
    // over its last 75 ms, so the sustained note must take over before then.
    static constexpr int maxLongPressInterval = 500;

    // The platform's press-and-hold interval, at most maxLongPressInterval.
    static int longPressInterval();

    // The pointer went away without a release (grab lost, window left, view hidden).
    void cancelPointer();

    // A popup menu opened for this button: its accessible child while it is open, since Qt
    // leaves popups out of the application's tree.
    void setOpenMenu(QMenu* menu) { m_menu = menu; }
    QMenu* openMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void focusRingChanged();

    NotePress m_press;
    FocusRingState m_focusRing;
    qreal m_radius;
    QWidget* m_child;
    FacePainter m_paintFace;
    bool m_releasingPointer = false;
    QPointer<QMenu> m_menu;
};

} // namespace reedwise
