// The controls' side of the screen controller: its settings and view context become a
// SelectionInput on every redraw, and every choice goes through change.
#include "ui/selection/selection_controls.h"

#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/scale/scale_panel.h"
#include "ui/tuning_editor/tuning_actions.h"

#include <QPointer>

namespace reedwise {

SelectionInput selectionInputOf(const ReedwiseScreenState& state) {
    return SelectionInput{state.settings(), state.language().locale(), state.textScale()};
}

namespace {

SelectionActions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    return SelectionActions{[target](const AppSettings& settings) {
        if (target) {
            target->change(settings);
        }
    }};
}

} // namespace

SelectionControls::SelectionControls(ReedwiseScreenState& state, TuningActions* tuningActions,
                                     QWidget* parent)
    : SelectionControls(state, parent) {
    if (!tuningActions) {
        return;
    }
    QPointer<TuningActions> editor(tuningActions);
    setTuningCommands(
        [editor] {
            if (editor) {
                editor->edit();
            }
        },
        [editor] {
            if (editor) {
                editor->create();
            }
        });
}

SelectionControls::SelectionControls(ReedwiseScreenState& state, QWidget* parent)
    : SelectionControls(selectionInputOf(state), actionsFor(state), new ScalePanel(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(selectionInputOf(*source));
        }
    });
}

} // namespace reedwise
