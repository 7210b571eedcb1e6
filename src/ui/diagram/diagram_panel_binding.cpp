// The panel's side of the screen controller: it shows the model's diagram input, and the cells
// call its sound operations.
#include "ui/diagram/diagram_panel.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

namespace {

NoteCell::Actions actionsFor(ReedwiseScreenState& state) {
    const NoteSounds sounds = noteSounds(state);
    return {.play = [play = sounds.play](Pitch pitch) { play(pitch, false); },
            .sustain = [play = sounds.play](Pitch pitch) { play(pitch, true); },
            .release = sounds.release};
}

} // namespace

DiagramPanel::DiagramPanel(ReedwiseScreenState& state, QWidget* parent)
    : DiagramPanel(state.model().diagram, actionsFor(state), parent) {
    m_pendingScroll = state.diagramScroll();
    followModel(state, this, [this](const ScreenModel& model) { setInput(model.diagram); });
    QPointer<ReedwiseScreenState> source(&state);
    connect(this, &DiagramPanel::scrolled, &state, [source](int offset) {
        if (source) {
            source->setDiagramScroll(offset);
        }
    });
}

} // namespace reedwise
