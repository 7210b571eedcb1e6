#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QTimer;

namespace reedwise {

// The outermost view: covers its child (the application root, which starts underneath) with
// the warm yellow field and the icon until the icon has been shown for 650 ms. Given a
// factory, it makes the child right after its own first frame, so the splash shows at once and
// the root starts (and loads the settings) under it. While the cover shows, the child is
// disabled and left out of the accessibility tree, so nothing beneath can be reached.
class LaunchSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds shownFor{650};
    static constexpr const char* defaultIconPath = ":/docs/reedwise-icon-v2-vintage.png";

    using ChildFactory = std::function<QWidget*()>;

    explicit LaunchSplash(QWidget* child, QWidget* parent = nullptr,
                          const QString& iconPath = QLatin1String(defaultIconPath));
    explicit LaunchSplash(ChildFactory makeChild, QWidget* parent = nullptr,
                          const QString& iconPath = QLatin1String(defaultIconPath));

    bool splashVisible() const { return m_splashVisible; }
    // Null until made, when the splash was given a factory.
    QWidget* child() const { return m_child; }
    // The dismissal timer, none until first started (object name "splash-dismiss-timer").
    QTimer* dismissTimer() const { return m_dismissTimer; }
    // The cover while it shows; null after.
    QWidget* cover() const;

    // While the cover shows: paints the child once out of sight at the next turn of the event
    // loop (calls in between are one), so that its layout, glyphs and cached pixmaps are ready
    // and the frame that uncovers it has little left to do. Does nothing once uncovered.
    void prepareChild();

signals:
    void childCreated(QWidget* child);
    void dismissed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Cover;

    void dismissAfter(std::chrono::milliseconds delay);
    void coverPainted(bool withIcon);
    void ensureChild();
    void adopt(QWidget* child);
    // While the cover shows, the child takes no input and is hidden from accessibility.
    void shieldChild(bool shielded);

    void paintChildOutOfSight();

    ChildFactory m_makeChild;
    bool m_preparePending = false;
    bool m_childScheduled = false;
    QPointer<QWidget> m_child;
    Cover* m_cover = nullptr;
    QTimer* m_dismissTimer = nullptr;
    bool m_splashVisible = true;
};

} // namespace reedwise
