// The piano's side of the screen controller: it shows the model's piano input, and the keys
// call its sound operations.
#include "ui/piano/piano_keyboard.h"

#include "ui/controller/reedwise_screen_state.h"

namespace reedwise {

namespace {

PianoKeyboard::Actions actionsFor(ReedwiseScreenState& state) {
    const NoteSounds sounds = noteSounds(state);
    return {.play = sounds.play,
            .sustain = [play = sounds.play](Pitch pitch) { play(pitch, true); },
            .release = sounds.release};
}

} // namespace

PianoKeyboard::PianoKeyboard(ReedwiseScreenState& state, QWidget* parent)
    : PianoKeyboard(state.model().piano, actionsFor(state), parent) {
    followModel(state, this, [this](const ScreenModel& model) { setInput(model.piano); });
}

} // namespace reedwise
