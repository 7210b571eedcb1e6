// The panel's side of the screen controller: the controller's fields become a DiagramInput
// on every redraw, and the cells call its sound operations.
#include "ui/diagram/diagram_panel.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

// Gathers the controller's fields into one value that setInput can compare with the input it
// already holds, so no cell has to read the controller itself.
DiagramInput diagramInputOf(const ReedwiseScreenState& state) {
    const AppSettings& settings = state.settings();
    DiagramInput input;
    input.diagram = state.diagram();
    input.tones = state.tones();
    input.takeSettings(settings);
    input.bendometerOpen = state.bendometerOpen();
    input.soundingMidi = state.soundingMidi();
    // The meter counts only while the bendometer is open. Its pitch may be absent even then, in
    // which case meterMidi keeps its default while the cents are still copied.
    if (state.bendometerOpen() && state.meter()) {
        if (const std::optional<Pitch> pitch = state.meter()->pitch()) {
            input.meterMidi = pitch->midi();
        }
        input.meterCents = state.meter()->cents();
    }
    input.textScale = state.textScale();
    input.usableHeight = state.usableWindowHeight();
    input.locale = state.language().locale();
    return input;
}

namespace {

NoteCell::Actions actionsFor(ReedwiseScreenState& state) {
    // The cells store these callbacks, so they hold a guarded pointer: once the controller is
    // destroyed it reads as null and a late press or release does nothing.
    QPointer<ReedwiseScreenState> target(&state);
    NoteCell::Actions actions;
    actions.play = [target](Pitch pitch) {
        if (target) {
            target->playNote(pitch);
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

DiagramPanel::DiagramPanel(ReedwiseScreenState& state, QWidget* parent)
    : DiagramPanel(diagramInputOf(state), actionsFor(state), parent) {
    // The delegated constructor has already built the grid and connected rangeChanged. An offset
    // of 120, say, waits here until the scroll bar's maximum reaches 120.
    m_pendingScroll = state.diagramScroll();
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(diagramInputOf(*source));
        }
    });
    connect(this, &DiagramPanel::scrolled, &state, [source](int offset) {
        if (source) {
            source->setDiagramScroll(offset);
        }
    });
}

} // namespace reedwise
