#pragma once

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace reedwise {

// A modal sheet over its parent: the parent is dimmed, and a panel (white, hairline border,
// top corners rounded) rises from the bottom edge holding the content in a scroll area. While
// it is open, Tab stays inside the panel. Escape, a click on the dimmed area, dragging the
// panel down by more than a third of its height, or close() lowers it again; then focus goes
// back to the widget given, closed() is emitted and the sheet deletes itself.
class BottomSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal dim READ dim WRITE setDim)
    Q_PROPERTY(qreal rise READ rise WRITE setRise)
public:
    static constexpr int animationMs = 250;
    static constexpr int maxPanelWidth = 640;
    static constexpr qreal topRadius = 8;

    // Covers parent; content goes into the panel.
    BottomSheet(QWidget* content, QWidget* returnFocusTo, QWidget* parent);

    // Shows the sheet and starts its rise; focus goes to the first control of the content.
    void open();
    bool closing() const { return m_closing; }
    QWidget* panel() const { return m_panel; }
    QWidget* content() const { return m_content; }
    // The panel's place when fully risen, in the sheet's coordinates.
    QRect panelTarget() const;

    qreal dim() const { return m_dim; }
    void setDim(qreal dim);
    // 0 below the bottom edge, 1 fully risen.
    qreal rise() const { return m_rise; }
    void setRise(qreal rise);

public slots:
    // Lowers the sheet; does nothing while it is already closing.
    void close();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel();
    QList<QWidget*> focusables() const;

    QWidget* m_content;
    QPointer<QWidget> m_returnFocusTo;
    QWidget* m_panel;
    QScrollArea* m_scroll;
    QParallelAnimationGroup m_animation;
    qreal m_dim = 0;
    qreal m_rise = 0;
    bool m_closing = false;
    // A drag of the panel under way: where it began, and how far down it has moved.
    std::optional<qreal> m_dragStart;
    int m_dragOffset = 0;
};

} // namespace reedwise
