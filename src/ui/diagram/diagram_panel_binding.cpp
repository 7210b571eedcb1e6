// The panel's side of the screen controller: it shows the model's diagram input, and the cells
// call its sound operations.
#include "ui/diagram/diagram_panel.h"

#include "l10n/app_strings.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

namespace {

NoteCell::Actions actionsFor(ReedwiseScreenState& state) {
    const NoteSounds sounds = noteSounds(state);
    QPointer<ReedwiseScreenState> target(&state);
    // Offered while the Bendometer is open.
    NoteCell::Actions actions{
        .play = [play = sounds.play](Pitch pitch) { play(pitch, false); },
        .sustain = [play = sounds.play](Pitch pitch) { play(pitch, true); },
        .release = sounds.release,
        .practiseLabel =
            [target] {
                return target && target->bendometerOpen()
                           ? uiText(target->language(),
                                    QT_TRANSLATE_NOOP("Reedwise", "Practise this note"))
                           : QString();
            },
        .practise =
            [target](const HarpCell& cell) {
                if (target) {
                    target->practise(cell);
                }
            },
    };
    return actions;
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
