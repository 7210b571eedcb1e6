#include "ui/piano/piano_keyboard.h"

#include "l10n/app_strings.h"
#include "ui/kit/accessible_factory.h"

#include "presentation/palette.h"
#include "ui/kit/note_button.h"
#include "ui/kit/painted_copy.h"
#include "ui/piano/piano_key_accessible.h"
#include "ui/piano/piano_keyboard_accessible.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr double blackWidth = 0.64;
// A black key's left edge lies this many hundredths of a white key left of the edge it covers.
constexpr qint64 hundredths = 100;
constexpr qint64 blackShift = 32;
static_assert(blackShift * 2 == qint64(blackWidth * hundredths + 0.5));
constexpr double blackHeight = 0.62;
constexpr double bottomRadius = 4;
constexpr double outlineWidth = 0.7;
constexpr double labelSide = 1;
constexpr double labelBelow = 5;
constexpr int labelPixelSize = 11;

QFont labelFont() {
    QFont font;
    font.setPixelSize(labelPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

const QFontMetricsF& labelMetrics() {
    static const QFontMetricsF metrics(labelFont());
    return metrics;
}

// Where a key's label stands: shrunk (never enlarged) to the key's width, its baseline above
// the rounded corners; a factor of 0 shows nothing.
struct LabelPlace {
    double factor = 0;
    QPointF baseline; // the centre of the baseline
    // The pixels the glyphs may touch: a glyph may reach a little beyond its advance and line.
    QRect area;
};

LabelPlace labelPlace(const QRectF& r, double advance, double scale) {
    const QFontMetricsF& metrics = labelMetrics();
    const double room = std::max(0.0, r.width() - 2 * labelSide);
    LabelPlace place;
    place.factor = scale;
    if (advance * place.factor > room) {
        place.factor = advance > 0 ? room / advance : 0;
    }
    if (place.factor <= 0) {
        place.factor = 0;
        return place;
    }
    const double factor = place.factor;
    place.baseline = QPointF(r.center().x(), r.bottom() - labelBelow - metrics.descent() * factor);
    constexpr double reach = 2;
    place.area = QRectF(place.baseline.x() - advance * factor / 2,
                        place.baseline.y() - metrics.ascent() * factor, advance * factor,
                        metrics.height() * factor)
                     .adjusted(-reach, -reach, reach, reach)
                     .toAlignedRect();
    return place;
}

// Square at the top, rounded at the bottom.
QPainterPath keyShape(const QRectF& r) {
    const double radius = std::min({bottomRadius, r.width() / 2, r.height() / 2});
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0,
               -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.closeSubpath();
    return path;
}

// Fill, press shade and outline: the part of a key that costs the most to paint.
void paintKeyBody(QPainter& painter, const QRectF& r, const QColor& fill, bool pressed,
                  const QPen& outline) {
    const QPainterPath shape = keyShape(r);
    painter.fillPath(shape, fill);
    if (pressed) {
        painter.fillPath(shape, QColor::fromRgba(palette::pressOverlay));
    }
    painter.strokePath(shape, outline);
}

// Where a key's body copy stands and the key's shape inside it. Computed from whole numbers
// (the keyboard's width and height, the key's slot), so that keys at the same place within a
// pixel get bit for bit the same shape, and with it the same pixels.
struct BodyPlace {
    QPoint at;
    PaintedCopy::Key key;
};

std::optional<BodyPlace> bodyPlace(int slot, bool black, int whiteCount, const QRect& box) {
    if (whiteCount <= 0 || box.isEmpty()) {
        return std::nullopt;
    }
    // The left edge as a fraction, as keyGeometry has it: slot x w for a white key,
    // (slot - 0.32) x w for a black one.
    const qint64 width = box.width();
    const qint64 numerator = black ? width * (hundredths * slot - blackShift) : width * slot;
    const qint64 denominator = black ? hundredths * whiteCount : whiteCount;
    if (numerator < 0) {
        return std::nullopt;
    }
    const double w = double(box.width()) / whiteCount;
    const double h = box.height();
    // One pixel of room around the key for its outline and the outline's antialiased edge.
    const QRectF shape(1 + double(numerator % denominator) / double(denominator), 1,
                       black ? blackWidth * w : w, black ? blackHeight * h : h);
    BodyPlace place;
    place.at = box.topLeft() + QPoint(int(numerator / denominator) - 1, -1);
    place.key.shape = shape;
    place.key.size =
        QRectF(QPointF(0, 0), shape.bottomRight() + QPointF(1, 1)).toAlignedRect().size();
    return place;
}

QColor mixed(const QColor& from, const QColor& to, double t) {
    if (!from.isValid()) {
        return to;
    }
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

double scaleOf(double textScale) {
    return textScale > 0 && std::isfinite(textScale) ? std::min(textScale, 8.0) : 1.0;
}

QAccessibleInterface* pianoKeyboardAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::PianoKeyboard") && object && object->isWidgetType()) {
        return new PianoKeyboardAccessible(static_cast<PianoKeyboard*>(object));
    }
    return nullptr;
}

} // namespace

PianoKeyboard::PianoKeyboard(PianoInput input, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_bodies(1, PaintedCopy::Rows::keepAll)
    , m_press(
          [this] {
              if (const auto pitch = pressedPitch(); pitch && m_actions.play) {
                  m_actions.play(*pitch, false);
              }
          },
          [this] {
              if (const auto pitch = pressedPitch(); pitch && m_actions.sustain) {
                  m_actions.sustain(*pitch);
              }
          },
          [this] {
              if (m_actions.release) {
                  m_actions.release();
              }
          }) {
    installAccessibleFactory<pianoKeyboardAccessibleFactory>();

    setObjectName(QStringLiteral("piano-keyboard"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_fillAnimation.setDuration(fillAnimationMs);
    m_fillAnimation.setStartValue(0.0);
    m_fillAnimation.setEndValue(1.0);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        for (int i = 0; i < m_keys.size(); ++i) {
            if (m_fromFills[i] != m_keys[i].fill) {
                // The last step rests exactly on the key's fill, whose body copy is kept.
                const QColor shown =
                    t >= 1 ? m_keys[i].fill : mixed(m_fromFills[i], m_keys[i].fill, t);
                // The first step shows the colour already on screen.
                if (shown != m_shownFills[i]) {
                    m_shownFills[i] = shown;
                    update(keyRect(i).toAlignedRect());
                }
            }
        }
    });
    setInput(std::move(input));
}

PianoKeyboard::~PianoKeyboard() {
    releaseKeyInterfaces();
}

void PianoKeyboard::setInput(PianoInput input) {
    if (!m_keys.isEmpty() && input == m_input) {
        return;
    }
    const bool rangeChanged = !(input.range == m_input.range) || m_keys.isEmpty();
    const bool scaleChanged = input.textScale != m_input.textScale;
    const bool relightOnly = !rangeChanged && input.sameKeys(m_input);
    const std::optional<int> litBefore = m_input.highlightedMidi;
    const bool named = !m_keys.isEmpty() && input.locale == m_input.locale;
    m_input = std::move(input);
    // The keyboard itself is a focus stop: a screen reader names it before the focused key.
    if (!named) {
        setAccessibleName(uiText(m_input.locale, QT_TRANSLATE_NOOP("Reedwise", "Piano keyboard")));
    }
    QList<PianoKeyLook> keys;
    if (relightOnly) {
        // Only the keys of the note lit before and of the one lit now change.
        keys = m_keys;
        for (PianoKeyLook& key : keys) {
            if (key.midi == litBefore || key.midi == m_input.highlightedMidi) {
                key = pianoKeyLook(m_input, key.midi);
            }
        }
    } else {
        keys = pianoKeyLooks(m_input);
    }
    const int height = int(std::lround(baseHeight * scaleOf(m_input.textScale)));
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
    if (rangeChanged || keys.size() != m_keys.size()) {
        cancelPointer();
        releaseKeyInterfaces();
        m_keys = std::move(keys);
        // Room for every key's body, and for the lit and the pressed key's.
        m_bodies.clear();
        m_bodies.setKept(int(m_keys.size()) + 4);
        m_shownFills.clear();
        for (const PianoKeyLook& key : m_keys) {
            m_shownFills.append(key.fill);
        }
        m_fromFills = m_shownFills;
        m_fillAnimation.stop();
        m_focusedKey = std::clamp(m_focusedKey, 0, std::max(0, int(m_keys.size()) - 1));
        rebuildGeometry();
        update();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    bool fillChanged = false;
    for (int i = 0; i < keys.size(); ++i) {
        const PianoKeyLook& was = m_keys[i];
        const PianoKeyLook& now = keys[i];
        if (was == now) {
            continue;
        }
        if (was.fill != now.fill) {
            fillChanged = true;
        }
        // A new fill is shown by the animation's steps; the label changes at once, and alone.
        if (was.label != now.label || was.text != now.text) {
            update(labelArea(i, was.label));
            update(labelArea(i, now.label));
        }
        if (was.accessibleLabel != now.accessibleLabel && i < m_keyIds.size() &&
            QAccessible::isActive()) {
            QAccessibleEvent event(keyInterface(i), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_keys = std::move(keys);
    if (fillChanged) {
        // Every key goes on from the colour it shows now.
        m_fromFills = m_shownFills;
        m_fillAnimation.stop();
        m_fillAnimation.start();
    }
    if (scaleChanged) {
        update();
    }
}

void PianoKeyboard::measureLabel(KeyLabel& label, const QString& text) {
    if (label.label != text) {
        label.label = text;
        label.advance = labelMetrics().horizontalAdvance(text);
    }
}

QRect PianoKeyboard::labelArea(int index, const QString& label) {
    if (label.isEmpty()) {
        return {};
    }
    if (m_labels.size() != m_keys.size()) {
        m_labels.resize(m_keys.size());
    }
    KeyLabel& kept = m_labels[index];
    measureLabel(kept, label);
    return labelPlace(keyRect(index), kept.advance, scaleOf(m_input.textScale)).area;
}

void PianoKeyboard::rebuildGeometry() {
    m_slots.clear();
    m_whiteCount = 0;
    for (const PianoKeyLook& key : m_keys) {
        if (key.black) {
            m_slots.append(m_whiteCount); // the white key to its right
        } else {
            m_slots.append(m_whiteCount++);
        }
    }
}

QRectF PianoKeyboard::keyRect(int index) const {
    if (index < 0 || index >= m_keys.size() || m_whiteCount == 0) {
        return {};
    }
    return keyGeometry(m_slots[index], m_keys[index].black, m_whiteCount, QRectF(rect()));
}

QRectF PianoKeyboard::keyGeometry(int slot, bool black, int whiteCount, const QRectF& box) {
    if (whiteCount <= 0) {
        return {};
    }
    const double w = box.width() / whiteCount;
    const double h = box.height();
    // The left edge as one quotient, rounded once: on a keyboard of whole pixels, keys at the
    // same place within a pixel then stand exactly where their shared body copies put them.
    if (!black) {
        return QRectF(box.left() + slot * box.width() / whiteCount, box.top(), w, h);
    }
    return QRectF(box.left() + double(hundredths * slot - blackShift) * box.width() /
                                   double(hundredths * whiteCount),
                  box.top(), blackWidth * w, blackHeight * h);
}

int PianoKeyboard::keyAt(QPointF point) const {
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 0;
        for (int i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i].black == black && keyRect(i).contains(point)) {
                return i;
            }
        }
    }
    return -1;
}

QSize PianoKeyboard::sizeHint() const {
    return QSize(std::max(1, m_whiteCount) * 24,
                 int(std::lround(baseHeight * scaleOf(m_input.textScale))));
}

QSize PianoKeyboard::minimumSizeHint() const {
    return QSize(m_whiteCount, sizeHint().height());
}

void PianoKeyboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keys of the old size are not shown again.
    m_bodies.clear();
}

void PianoKeyboard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // One rectangle at a time: the painter copies a key's pixels fastest under a plain
    // rectangular clip.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        paintKeys(painter, QRectF(rect()), m_keys, m_shownFills, m_input.textScale,
                  m_pressShown ? m_pressedKey : -1, QRegion(part), &m_labels, &m_bodies,
                  &m_fromFills);
    }
    painter.setClipping(false);
    if (hasFocus() && m_focusRing.visible()) {
        paintFocusRing(painter, keyRect(m_focusedKey));
    }
}

void PianoKeyboard::paintKeys(QPainter& painter, const QRectF& box, const QList<PianoKeyLook>& keys,
                              const QList<QColor>& fills, double textScale, int pressedKey,
                              const QRegion& dirty) {
    paintKeys(painter, box, keys, fills, textScale, pressedKey, dirty, nullptr, nullptr, nullptr);
}

void PianoKeyboard::paintKeys(QPainter& painter, const QRectF& box, const QList<PianoKeyLook>& keys,
                              const QList<QColor>& fills, double textScale, int pressedKey,
                              const QRegion& dirty, QList<KeyLabel>* labels, PaintedCopy* bodies,
                              const QList<QColor>* fromFills) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    const QFontMetricsF& metrics = labelMetrics();
    const double scale = scaleOf(textScale);
    const QPen outline(QColor::fromRgba(palette::hairline), outlineWidth);
    // Copies need a box on whole pixels, as the widget's own is.
    const QRect wholeBox = box.toRect();
    if (QRectF(wholeBox) != box) {
        bodies = nullptr;
    }
    if (labels) {
        labels->resize(keys.size());
    }
    QList<int> keySlots;
    int whiteCount = 0;
    for (const PianoKeyLook& key : keys) {
        keySlots.append(key.black ? whiteCount : whiteCount++);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 1; // black keys lie over the white ones
        for (int i = 0; i < keys.size(); ++i) {
            const PianoKeyLook& key = keys[i];
            if (key.black != black) {
                continue;
            }
            const QRectF r = keyGeometry(keySlots[i], key.black, whiteCount, box);
            // The outline reaches half its width beyond the key.
            if (!dirty.isEmpty() && !dirty.intersects(r.adjusted(-outlineWidth, -outlineWidth,
                                                                 outlineWidth, outlineWidth)
                                                          .toAlignedRect())) {
                continue;
            }
            const QColor fill = i < fills.size() ? fills[i] : key.fill;
            const bool pressed = i == pressedKey;
            // A colour on its way to the key's own is shown once: only the fills keys rest in
            // (the one they go to and the one they start from) are kept.
            const bool resting =
                fill == key.fill || (fromFills && i < fromFills->size() && fill == (*fromFills)[i]);
            const std::optional<BodyPlace> body =
                bodies && resting ? bodyPlace(keySlots[i], key.black, whiteCount, wholeBox)
                                  : std::nullopt;
            if (body) {
                PaintedCopy::Key copyKey = body->key;
                copyKey.color = fill;
                copyKey.kind = pressed ? 1 : 0;
                bodies->draw(painter, body->at, copyKey, [&](QPainter& p) {
                    p.setRenderHint(QPainter::Antialiasing);
                    paintKeyBody(p, copyKey.shape, fill, pressed, outline);
                });
            } else {
                paintKeyBody(painter, r, fill, pressed, outline);
            }
            if (key.label.isEmpty()) {
                continue;
            }
            KeyLabel* kept = labels ? &(*labels)[i] : nullptr;
            if (kept) {
                measureLabel(*kept, key.label);
            }
            const double advance = kept ? kept->advance : metrics.horizontalAdvance(key.label);
            const LabelPlace place = labelPlace(r, advance, scale);
            // A label wholly outside the dirty region would change no pixel.
            if (place.factor <= 0 || (!dirty.isEmpty() && !dirty.intersects(place.area))) {
                continue;
            }
            // Shaped once per label, not on every repaint of the key.
            if (kept &&
                (!kept->line || kept->line->text() != key.label || !kept->line->suits(painter))) {
                kept->line = painter.layoutDirection() == Qt::RightToLeft
                                 ? std::nullopt
                                 : LaidOutLine::of(key.label, painter.font());
            }
            // Fitted into the key's width and above its rounded corners: no clip needed.
            painter.save();
            painter.translate(place.baseline);
            painter.scale(place.factor, place.factor);
            painter.setPen(key.text);
            if (kept && kept->line && kept->line->suits(painter)) {
                kept->line->draw(painter, QPointF(-advance / 2, 0));
            } else {
                painter.drawText(QPointF(-advance / 2, 0), key.label);
            }
            painter.restore();
        }
    }
    painter.restore();
}

std::optional<Pitch> PianoKeyboard::pressedPitch() const {
    if (m_pressedKey < 0 || m_pressedKey >= m_keys.size()) {
        return std::nullopt;
    }
    return Pitch(m_keys[m_pressedKey].midi);
}

void PianoKeyboard::mousePressEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? keyAt(event->position()) : -1;
    if (index < 0) {
        event->ignore();
        return;
    }
    m_pressedKey = index;
    m_pressShown = true;
    update(keyRect(index).toAlignedRect());
    m_press.pointerDown(event->position(), NoteButton::longPressInterval());
}

void PianoKeyboard::mouseMoveEvent(QMouseEvent* event) {
    m_press.pointerMoved(event->position());
    const bool inside = keyAt(event->position()) == m_pressedKey;
    if (m_pressedKey >= 0 && inside != m_pressShown && (event->buttons() & Qt::LeftButton)) {
        m_pressShown = inside;
        update(keyRect(m_pressedKey).toAlignedRect());
    }
}

void PianoKeyboard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressedKey < 0) {
        event->ignore();
        return;
    }
    m_press.pointerUp();
    m_pressShown = false;
    update(keyRect(m_pressedKey).toAlignedRect());
}

void PianoKeyboard::activateKey(int index) {
    if (index < 0 || index >= m_keys.size()) {
        return;
    }
    m_pressedKey = index;
    m_press.activated(false);
}

void PianoKeyboard::keyPressEvent(QKeyEvent* event) {
    if (m_keys.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_keys.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(std::max(0, m_focusedKey - 1));
        break;
    case Qt::Key_Right:
        moveFocus(std::min(last, m_focusedKey + 1));
        break;
    case Qt::Key_Home:
        moveFocus(0);
        break;
    case Qt::Key_End:
        moveFocus(last);
        break;
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (event->isAutoRepeat()) {
            break;
        }
        if (m_focusRing.keyUsed()) {
            update();
        }
        activateKey(m_focusedKey);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PianoKeyboard::moveFocus(int index) {
    const bool ringShown = m_focusRing.keyUsed();
    if (index == m_focusedKey && !ringShown) {
        return;
    }
    update(keyRect(m_focusedKey).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_focusedKey = index;
    update(keyRect(m_focusedKey).toAlignedRect().adjusted(-1, -1, 1, 1));
    announceFocus();
}

void PianoKeyboard::announceFocus() {
    if (!QAccessible::isActive() || !hasFocus() || m_keys.isEmpty()) {
        return;
    }
    QAccessibleEvent event(keyInterface(m_focusedKey), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void PianoKeyboard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_focusRing.focusIn(*event);
    update();
    // Qt announces the keyboard itself once this returns; the key is announced after it, so
    // that a screen reader ends on the key.
    QMetaObject::invokeMethod(this, &PianoKeyboard::announceFocus, Qt::QueuedConnection);
}

void PianoKeyboard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_focusRing.focusOut(*event);
    update();
}

void PianoKeyboard::cancelPointer() {
    if (m_pressShown && m_pressedKey >= 0) {
        update(keyRect(m_pressedKey).toAlignedRect());
    }
    m_pressShown = false;
    m_press.cancel();
}

void PianoKeyboard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cancelPointer();
}

void PianoKeyboard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        cancelPointer();
    }
}

bool PianoKeyboard::event(QEvent* event) {
    if (NotePress::cancelsPointer(event->type())) {
        cancelPointer();
    }
    return QWidget::event(event);
}

QAccessibleInterface* PianoKeyboard::keyInterface(int index) {
    if (index < 0 || index >= m_keys.size()) {
        return nullptr;
    }
    if (m_keyIds.size() != m_keys.size()) {
        releaseKeyInterfaces();
        for (int i = 0; i < m_keys.size(); ++i) {
            m_keyIds.append(
                QAccessible::registerAccessibleInterface(new PianoKeyAccessible(this, i)));
        }
    }
    return QAccessible::accessibleInterface(m_keyIds[index]);
}

int PianoKeyboard::indexOfKeyInterface(const QAccessibleInterface* key) const {
    const auto* piano = dynamic_cast<const PianoKeyAccessible*>(key);
    if (!piano || piano->keyboard() != this || piano->index() >= m_keyIds.size()) {
        return -1;
    }
    return piano->index();
}

void PianoKeyboard::releaseKeyInterfaces() {
    // The cache owns registered interfaces: deleting through it also tells the clients.
    const QList<QAccessible::Id> ids = std::exchange(m_keyIds, {});
    for (const QAccessible::Id id : ids) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

} // namespace reedwise
