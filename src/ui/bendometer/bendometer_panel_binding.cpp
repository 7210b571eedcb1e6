// The panel's side of the screen controller: the controller's fields and its meter become a
// BendometerPanelInput on every redraw (the meter's notifications reach it through the
// controller's meterChanged), and the buttons run its Bendometer handlers.
#include "ui/bendometer/bendometer_panel.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

#include <algorithm>

namespace reedwise {

BendometerPanelInput bendometerPanelInputOf(const ReedwiseScreenState& state) {
    BendometerPanelInput input;
    input.textScale = state.textScale();
    input.locale = state.language().locale();
    const Bendometer* meter = state.meter();
    if (!meter) {
        return input;
    }
    input.reading = meter->reading();
    input.referencePlaying = meter->referencePlaying();
    input.a4Frequency = meter->a4Frequency();
    input.error = meter->error();
    if (const std::optional<Pitch> pitch = meter->pitch()) {
        input.noteName = pitch->nameWithOctave(scalePitchName(*pitch, state.tones()));
        // Cells of every row count, whatever the display switches hide.
        const QList<HarpCell> cells = state.diagram().cells();
        input.noteOnDiagram = std::any_of(cells.begin(), cells.end(), [&](const HarpCell& cell) {
            return cell.pitch.midi() == pitch->midi();
        });
    }
    return input;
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
    : BendometerPanel(bendometerPanelInputOf(state), actionsFor(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source && !source->disposed()) {
            setInput(bendometerPanelInputOf(*source));
        }
    });
}

} // namespace reedwise
