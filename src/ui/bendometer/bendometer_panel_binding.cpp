// The panel's side of the screen controller: a new input from the controller on every redraw
// (the meter's notifications reach it through the controller), and the buttons run its
// Bendometer handlers.
#include "ui/bendometer/bendometer_panel.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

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
    : BendometerPanel(state.bendometerPanel(), actionsFor(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source && !source->disposed()) {
            setInput(source->bendometerPanel());
        }
    });
}

} // namespace reedwise
