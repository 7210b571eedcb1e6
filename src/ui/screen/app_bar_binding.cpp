// The app bar's side of the screen controller: the controller's fields become an AppBarInput
// on every redraw, and the buttons call its operations.
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/screen/app_bar.h"

#include <QPointer>

namespace reedwise {

AppBarInput appBarInputOf(const ReedwiseScreenState& state) {
    AppBarInput input;
    input.textScale = state.textScale();
    input.bendometerOpen = state.bendometerOpen();
    input.loading = state.loading();
    input.muted = state.muted();
    input.locale = state.language().locale();
    return input;
}

namespace {

AppBarActions actionsFor(ReedwiseScreenState& state, std::function<void()> openSettings,
                         std::function<void()> openTab) {
    QPointer<ReedwiseScreenState> target(&state);
    AppBarActions actions;
    actions.switchSection = [target] {
        if (target) {
            target->switchSection();
        }
    };
    actions.toggleSound = [target] {
        if (target) {
            target->toggleSound();
        }
    };
    actions.openSettings = std::move(openSettings);
    actions.openTab = std::move(openTab);
    return actions;
}

} // namespace

AppBar::AppBar(ReedwiseScreenState& state, std::function<void()> openSettings,
               std::function<void()> openTab, QWidget* parent)
    : AppBar(appBarInputOf(state), actionsFor(state, std::move(openSettings), std::move(openTab)),
             parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(appBarInputOf(*source));
        }
    });
}

} // namespace reedwise
