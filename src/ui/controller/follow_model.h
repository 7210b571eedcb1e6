#pragma once

#include "ui/controller/reedwise_screen_state.h"

#include <QObject>
#include <QPointer>

namespace reedwise {

// Which of the controller's notifications a panel follows: every panel the redraws, the panels
// that show the meter or its lit note the meter's notifications too.
enum class ModelPart { screen, screenAndMeter };

// Calls show(model) on every notification of state that part names, while receiver lives.
template <typename Show>
void followModel(ReedwiseScreenState& state, QObject* receiver, ModelPart part, Show show) {
    QPointer<ReedwiseScreenState> source(&state);
    auto shown = [source, show] {
        if (source) {
            show(source->model());
        }
    };
    QObject::connect(&state, &ReedwiseScreenState::changed, receiver, shown);
    if (part == ModelPart::screenAndMeter) {
        QObject::connect(&state, &ReedwiseScreenState::meterUpdated, receiver, shown);
    }
}

} // namespace reedwise
