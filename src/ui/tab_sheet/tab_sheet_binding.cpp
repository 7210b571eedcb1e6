// The tab sheet's side of the screen controller: the controller's settings become a
// TabSheetInput on every redraw, and the controls call its operations.
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/tab_sheet/tab_sheet.h"

#include <QPointer>

namespace reedwise {

namespace {

TabSheetInput inputOf(const ReedwiseScreenState& state) {
    TabSheetInput input;
    input.settings = state.settings();
    input.playing = state.tabPlaying();
    input.locale = state.language().locale();
    input.textScale = state.textScale();
    return input;
}

TabSheetActions actionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    TabSheetActions actions;
    actions.togglePlayback = [target](const QList<Pitch>& pitches, const QStringList& cells) {
        if (target) {
            target->toggleTabPlayback(pitches, cells);
        }
    };
    actions.keep = [target](const QString& text) {
        if (target) {
            target->keepTab(text);
        }
    };
    actions.retab = [target](const AppSettings& settings) {
        if (target) {
            target->change(settings);
        }
    };
    return actions;
}

} // namespace

TabSheet::TabSheet(ReedwiseScreenState& state, QWidget* parent)
    : TabSheet(inputOf(state), actionsFor(state), parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(inputOf(*source));
        }
    });
}

} // namespace reedwise
