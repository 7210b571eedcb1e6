#include "ui/kit/bottom_sheet.h"

#include "presentation/palette.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace reedwise {

namespace {

// Top corners rounded, bottom ones square.
QPainterPath panelShape(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

BottomSheet::BottomSheet(QWidget* content, QWidget* returnFocusTo, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_returnFocusTo(returnFocusTo)
    , m_panel(new QWidget(this))
    , m_scroll(new QScrollArea(m_panel)) {
    setObjectName(QStringLiteral("bottom-sheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_panel->setObjectName(QStringLiteral("bottom-sheet-panel"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(m_panel);
    // Clear of the border, and of the rounded corners at the top.
    layout->setContentsMargins(1, int(topRadius), 1, 0);
    layout->addWidget(m_scroll);
    m_content->installEventFilter(this);
    parent->installEventFilter(this);

    auto* dimming = new QPropertyAnimation(this, "dim", &m_animation);
    dimming->setStartValue(0.0);
    dimming->setEndValue(1.0);
    dimming->setDuration(animationMs);
    auto* rising = new QPropertyAnimation(this, "rise", &m_animation);
    rising->setStartValue(0.0);
    rising->setEndValue(1.0);
    rising->setDuration(animationMs);
    rising->setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        if (!m_closing) {
            return;
        }
        hide();
        if (m_returnFocusTo && m_returnFocusTo->isVisible() && m_returnFocusTo->isEnabled()) {
            // The look of the focus it had before the sheet opened is kept.
            m_returnFocusTo->setFocus(Qt::PopupFocusReason);
        }
        emit closed();
        deleteLater();
    });
    hide();
}

void BottomSheet::open() {
    setGeometry(parentWidget()->rect());
    placePanel();
    show();
    raise();
    m_animation.setDirection(QAbstractAnimation::Forward);
    m_animation.start();
    const QList<QWidget*> controls = focusables();
    if (!controls.isEmpty()) {
        controls.first()->setFocus(Qt::PopupFocusReason);
    }
}

void BottomSheet::close() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_animation.setDirection(QAbstractAnimation::Backward);
    if (m_animation.state() != QAbstractAnimation::Running) {
        m_animation.start();
    }
}

void BottomSheet::setDim(qreal dim) {
    m_dim = dim;
    update();
}

void BottomSheet::setRise(qreal rise) {
    m_rise = rise;
    placePanel();
}

QRect BottomSheet::panelTarget() const {
    const int width = std::min(this->width(), maxPanelWidth);
    const int available = int(height() * 0.9);
    int wanted = m_content->hasHeightForWidth() ? m_content->heightForWidth(width - 2)
                                                : m_content->sizeHint().height();
    wanted += int(topRadius);
    const int height = std::clamp(wanted, std::min(available, 48), available);
    return QRect((this->width() - width) / 2, this->height() - height, width, height);
}

void BottomSheet::placePanel() {
    const QRect target = panelTarget();
    const int offset = int(std::lround((1.0 - m_rise) * target.height())) + m_dragOffset;
    const QRect shown = target.translated(0, offset);
    if (shown != m_panel->geometry()) {
        m_panel->setGeometry(shown);
    }
    update();
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor backdrop = QColor::fromRgba(palette::backdrop);
    backdrop.setAlphaF(float(backdrop.alphaF() * m_dim));
    painter.fillRect(rect(), backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, 0.5);
    const QPainterPath shape = panelShape(panel, topRadius);
    painter.fillPath(shape, QColor::fromRgba(palette::white));
    painter.strokePath(shape, QPen(QColor::fromRgba(palette::hairline), 1));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's controls leave arrive here: on the panel they start a drag.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    } else if (event->button() == Qt::LeftButton && !m_closing) {
        m_dragStart = event->position().y();
    }
    event->accept();
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragStart) {
        m_dragOffset = std::max(0, int(std::lround(event->position().y() - *m_dragStart)));
        placePanel();
    }
    event->accept();
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!m_dragStart) {
        return;
    }
    m_dragStart.reset();
    const int height = std::max(1, panelTarget().height());
    const int offset = std::exchange(m_dragOffset, 0);
    if (offset * 3 <= height) {
        placePanel(); // not far enough: back to rest
        return;
    }
    // Lower on from where the drag left it.
    m_animation.stop();
    const qreal rise = std::clamp(1.0 - qreal(offset) / height, 0.0, 1.0);
    m_rise = rise;
    placePanel();
    m_closing = true;
    m_animation.setDirection(QAbstractAnimation::Backward);
    m_animation.start();
    // Where the rise's easing curve gives this height.
    m_animation.setCurrentTime(int(std::lround((1.0 - std::cbrt(1.0 - rise)) * animationMs)));
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    // Nothing behind a modal sheet hears the keys.
    event->accept();
}

QList<QWidget*> BottomSheet::focusables() const {
    QList<QWidget*> found;
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(w)) {
            continue;
        }
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_panel)) {
            found.append(w);
        }
    }
    return found;
}

bool BottomSheet::focusNextPrevChild(bool next) {
    // Tab goes round the sheet's controls and never leaves it.
    const QList<QWidget*> controls = focusables();
    if (controls.isEmpty()) {
        return true;
    }
    const qsizetype at = controls.indexOf(focusWidget());
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : controls.size() - 1;
    } else {
        to = (at + (next ? 1 : controls.size() - 1)) % controls.size();
    }
    controls[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    } else if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reedwise
