#pragma once

#include "presentation/scale_playback.h"
#include "ui/kit/focus_ring_button.h"

namespace reedwise {

// A play button of the scale panel: a triangle pointing the way the scale runs, or a stop
// square while its playback runs. Its accessible name is given by the owner.
class ScalePlayButton : public FocusRingButton {
    Q_OBJECT
public:
    ScalePlayButton(ScalePlaybackDirection direction, QWidget* parent = nullptr);

    ScalePlaybackDirection direction() const { return m_direction; }
    bool running() const { return m_running; }
    void setRunning(bool running, const QString& accessibleLabel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScalePlaybackDirection m_direction;
    bool m_running = false;
};

} // namespace reedwise
