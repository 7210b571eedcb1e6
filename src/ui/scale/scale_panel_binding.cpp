// The panel's side of the screen controller: it shows the model's scale panel input; the
// cards play through playNote and the buttons toggle the playback.
#include "ui/scale/scale_panel.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

namespace {

ScalePanelActions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    ScalePanelActions actions;
    actions.play = [target](Pitch pitch) {
        if (target) {
            target->playNote(pitch);
        }
    };
    actions.toggle = [target](ScalePlaybackDirection direction) {
        if (target) {
            target->toggleScalePlayback(direction);
        }
    };
    return actions;
}

} // namespace

ScalePanel::ScalePanel(ReedwiseScreenState& state, QWidget* parent)
    : ScalePanel(state.model().scale, actionsFor(state), parent) {
    followModel(state, this, [this](const ScreenModel& model) { setInput(model.scale); });
}

} // namespace reedwise
