#pragma once

#include "presentation/scale_panel_input.h"

#include <QWidget>

namespace reedwise {

class ReedwiseScreenState;
class ScaleCardStrip;
class ScalePlayButton;

// The scale panel: the descending play button, a card for every note of the scale from the
// tonic to its octave, the ascending play button; one row, centred in the offered width.
class ScalePanel : public QWidget {
    Q_OBJECT
public:
    // Follows the controller: rebuilt on every changed(); cards play through playNote and
    // the buttons toggle the playback.
    explicit ScalePanel(ReedwiseScreenState& state, QWidget* parent = nullptr);
    ScalePanel(ScalePanelInput input, ScalePanelActions actions, QWidget* parent = nullptr);

    void setInput(ScalePanelInput input);
    const ScalePanelInput& input() const { return m_input; }
    const ScalePanelMetrics& metrics() const { return m_metrics; }

    ScaleCardStrip* cards() const { return m_cards; }
    ScalePlayButton* button(ScalePlaybackDirection direction) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showInput();
    void layoutRow();

    ScalePanelInput m_input;
    ScalePanelActions m_actions;
    ScalePanelMetrics m_metrics;
    ScalePlayButton* m_descending;
    ScaleCardStrip* m_cards;
    ScalePlayButton* m_ascending;
};

} // namespace reedwise
