#pragma once

#include "presentation/piano_input.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/laid_out_line.h"
#include "ui/kit/note_press.h"
#include "ui/kit/painted_copy.h"

#include <QAccessible>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace reedwise {

class ReedwiseScreenState;

// The piano keyboard: one painted widget that draws every key of its range (white keys side
// by side, black keys over their common edges), lights one key, and plays a key's note with
// the press, long-press and release behaviour of the diagram's note buttons. Each key is an
// accessible button of its own. With keyboard focus the arrows move between the keys and
// Space or Enter plays the focused one.
class PianoKeyboard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(Pitch, bool sustain)> play;
        std::function<void(Pitch)> sustain;
        std::function<void()> release;
    };

    static constexpr double baseHeight = 80;
    static constexpr int fillAnimationMs = 200;

    // Follows the controller: rebuilt on every changed(); keys play through playNote and stop.
    explicit PianoKeyboard(ReedwiseScreenState& state, QWidget* parent = nullptr);
    PianoKeyboard(PianoInput input, Actions actions, QWidget* parent = nullptr);
    ~PianoKeyboard() override;

    void setInput(PianoInput input);
    const PianoInput& input() const { return m_input; }

    int keyCount() const { return int(m_keys.size()); }
    const PianoKeyLook& key(int index) const { return m_keys.at(index); }
    int whiteCount() const { return m_whiteCount; }
    // The key's shape in widget coordinates.
    QRectF keyRect(int index) const;
    // Where a key stands in box: white keys side by side, a black key over the edge at the
    // left of the white key in slot.
    static QRectF keyGeometry(int slot, bool black, int whiteCount, const QRectF& box);
    // Paints the keys into box as the screen shows them; fills per key, or each key's own
    // fill where none is given; with a dirty region only the keys that reach into it.
    // The screen and the printed chart share it.
    static void paintKeys(QPainter& painter, const QRectF& box, const QList<PianoKeyLook>& keys,
                          const QList<QColor>& fills, double textScale, int pressedKey = -1,
                          const QRegion& dirty = {});
    // The key under a point, black keys first; -1 for none.
    int keyAt(QPointF point) const;
    // The fill shown now, part way through an animation.
    QColor shownFill(int index) const { return m_shownFills.at(index); }
    int focusedKey() const { return m_focusedKey; }

    // Plays a key's short note, as a tap or the accessibility service's press does.
    void activateKey(int index);
    // The accessible button of a key (owned by the accessibility cache).
    QAccessibleInterface* keyInterface(int index);
    int indexOfKeyInterface(const QAccessibleInterface* key) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A key's label with its measured width, and laid out in the font the keys were last
    // painted in: the label is drawn over the key's body each time, as on a fresh paint.
    struct KeyLabel {
        QString label;
        double advance = 0;
        std::optional<LaidOutLine> line;
    };

    // As the public one; with labels and bodies, the keys' labels are kept in labels and their
    // bodies (fill, press shade and outline) come from and go to the shared copies wherever
    // the painter allows an exact copy, for the fills keys rest in: their own, and the ones
    // their animations start from.
    static void paintKeys(QPainter& painter, const QRectF& box, const QList<PianoKeyLook>& keys,
                          const QList<QColor>& fills, double textScale, int pressedKey,
                          const QRegion& dirty, QList<KeyLabel>* labels, PaintedCopy* bodies,
                          const QList<QColor>* fromFills);
    static void measureLabel(KeyLabel& label, const QString& text);
    // The pixels a key's label may touch, for a label it shows or showed.
    QRect labelArea(int index, const QString& label);
    void rebuildGeometry();
    void releaseKeyInterfaces();
    void moveFocus(int index);
    void announceFocus();
    void cancelPointer();
    std::optional<Pitch> pressedPitch() const;

    PianoInput m_input;
    Actions m_actions;
    QList<PianoKeyLook> m_keys;
    int m_whiteCount = 0;
    // Per key: its position among the white keys, or for a black key that of the white key to
    // its right.
    QList<int> m_slots;
    QList<QColor> m_shownFills;
    QList<QColor> m_fromFills;
    QList<KeyLabel> m_labels;
    // Keys of one shape, size, fill and place within a pixel show the same pixels: one copy
    // serves them all.
    PaintedCopy m_bodies;
    QVariantAnimation m_fillAnimation;
    QList<QAccessible::Id> m_keyIds;
    NotePress m_press;
    int m_pressedKey = -1;
    bool m_pressShown = false;
    int m_focusedKey = 0;
    FocusRingState m_focusRing;
};

} // namespace reedwise
