#pragma once

#include "ui/kit/focus_ring.h"
#include "ui/scale/scale_playback.h"

#include <QAbstractButton>

namespace reedwise {

// A play button of the scale panel: a triangle pointing the way the scale runs, or a stop
// square while its playback runs. Its accessible name is given by the owner.
class ScalePlayButton : public QAbstractButton {
    Q_OBJECT
public:
    ScalePlayButton(ScalePlaybackDirection direction, QWidget* parent = nullptr);

    ScalePlaybackDirection direction() const { return m_direction; }
    bool running() const { return m_running; }
    void setRunning(bool running, const QString& accessibleLabel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ScalePlaybackDirection m_direction;
    bool m_running = false;
    FocusRingState m_focusRing;
};

} // namespace reedwise
