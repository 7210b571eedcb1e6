// The panel's side of the screen controller: the controller's fields become a
// ScalePanelInput on every redraw; the cards play through playNote and the buttons toggle
// the playback.
#include "ui/scale/scale_panel.h"

#include "l10n/interface_language.h"
#include "presentation/diagram_input.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

// Builds a complete input from the state each time and keeps nothing between calls. Root and
// highlight come from the diagram's input, so cards and diagram agree on them.
ScalePanelInput scalePanelInputOf(const ReedwiseScreenState& state) {
    const DiagramInput view = diagramInputOf(state);
    ScalePanelInput input;
    input.scaleNotes = state.scaleNotes();
    input.root = scalePlaybackRoot(view);
    input.numbers = state.settings().numbers();
    input.highlightMidi = view.highlightMidi();
    input.scaleDirection = state.scaleDirection();
    input.textScale = state.textScale();
    input.locale = state.language().locale();
    return input;
}

namespace {

ScalePanelActions actionsFor(ReedwiseScreenState& state) {
    // The actions may be called after the state has been destroyed; the guarded pointer is null by
    // then and the tap does nothing.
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
    : ScalePanel(scalePanelInputOf(state), actionsFor(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    // The panel as context ends the connection when it is destroyed. An input equal to the last
    // one is dropped in setInput(), so changes that do not concern the panel cause no new layout.
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(scalePanelInputOf(*source));
        }
    });
}

} // namespace reedwise
