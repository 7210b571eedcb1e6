// The piano's side of the screen controller: it shows the model's piano input, and the keys
// call its sound operations.
#include "ui/piano/piano_keyboard.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

namespace {

PianoKeyboard::Actions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    PianoKeyboard::Actions actions;
    actions.play = [target](Pitch pitch, bool sustain) {
        if (target) {
            target->playNote(pitch, sustain);
        }
    };
    actions.sustain = [target](Pitch pitch) {
        if (target) {
            target->playNote(pitch, true);
        }
    };
    actions.release = [target] {
        if (target) {
            target->stop();
        }
    };
    return actions;
}

} // namespace

PianoKeyboard::PianoKeyboard(ReedwiseScreenState& state, QWidget* parent)
    : PianoKeyboard(state.model().piano, actionsFor(state), parent) {
    followModel(state, this, [this](const ScreenModel& model) { setInput(model.piano); });
}

} // namespace reedwise
