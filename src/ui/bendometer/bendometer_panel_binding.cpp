// The panel's side of the screen controller: it shows the model's Bendometer input, renewed
// on every redraw and every notification of the meter, and the buttons run its Bendometer
// handlers.
#include "ui/bendometer/bendometer_panel.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

BendometerPanelInput bendometerPanelInputOf(const ReedwiseScreenState& state) {
    return state.model().bendometer;
}

namespace {

BendometerPanelActions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    BendometerPanelActions actions;
    actions.calibrate = [target] {
        if (target) {
            target->calibrateBendometer();
        }
    };
    actions.editA4 = [target] {
        if (target) {
            target->editBendometerA4();
        }
    };
    return actions;
}

} // namespace

BendometerPanel::BendometerPanel(ReedwiseScreenState& state, QWidget* parent)
    : BendometerPanel(state.model().bendometer, actionsFor(state), parent) {
    followModel(state, this, [this](const ScreenModel& model) { setInput(model.bendometer); });
}

} // namespace reedwise
