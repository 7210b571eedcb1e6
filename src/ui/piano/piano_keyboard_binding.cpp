// The piano's side of the screen controller: the controller's fields become a PianoInput on
// every redraw, and the keys call its sound operations.
#include "ui/piano/piano_keyboard.h"

#include "presentation/diagram_input.h"
#include "presentation/palette.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

#include <memory>

namespace reedwise {

PianoInput pianoInputOf(const ReedwiseScreenState& state) {
    // The names, degrees, highlight and accuracy colour are the diagram's own.
    const auto diagram = std::make_shared<const DiagramInput>(diagramInputOf(state));
    QList<Pitch> pitches;
    for (const HarpCell& cell : state.diagram().cells()) {
        pitches.append(cell.pitch);
    }
    PianoInput input;
    if (!pitches.isEmpty()) {
        input.range = PianoRange::covering(pitches);
    }
    input.highlightedMidi = diagram->highlightMidi();
    input.highlightColor =
        state.bendometerOpen() ? diagram->bendColor() : QColor::fromRgba(palette::brickRed);
    input.nameOf = [diagram](Pitch pitch) { return diagram->name(pitch); };
    if (state.settings().numbers()) {
        input.degreeOf = [diagram](Pitch pitch) { return diagram->degreeLabel(pitch); };
    }
    input.locale = diagram->locale;
    input.textScale = state.textScale();
    return input;
}

namespace {

PianoKeyboard::Actions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    PianoKeyboard::Actions actions;
    actions.onPlay = [target](Pitch pitch, bool sustain) {
        if (target) {
            target->playNote(pitch, sustain);
        }
    };
    actions.onSustain = [target](Pitch pitch) {
        if (target) {
            target->playNote(pitch, true);
        }
    };
    actions.onRelease = [target] {
        if (target) {
            target->stop();
        }
    };
    return actions;
}

} // namespace

PianoKeyboard::PianoKeyboard(ReedwiseScreenState& state, QWidget* parent)
    : PianoKeyboard(pianoInputOf(state), actionsFor(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(pianoInputOf(*source));
        }
    });
}

} // namespace reedwise
