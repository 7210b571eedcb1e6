// The settings sheet's side of the screen controller: the controller's fields become a
// SettingsInput on every redraw, and the controls call its operations.
#include "ui/settings_sheet/settings_content.h"

#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

SettingsInput settingsInputOf(const ReedwiseScreenState& state) {
    const AppSettings& settings = state.settings();
    SettingsInput input;
    input.locale = state.language().locale();
    input.harpRegister = settings.harpRegister();
    input.bends = settings.bends();
    input.overbends = settings.overbends();
    input.numbers = settings.numbers();
    input.tabLabels = settings.tabLabels();
    input.onlyScale = settings.onlyScale();
    input.versionLine = state.versionLine();
    input.textScale = state.textScale();
    return input;
}

SettingsActions settingsActionsFor(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    SettingsActions actions;
    // The language takes the short path: no stop, no recomputation.
    actions.chooseLanguage = [target](AppLanguage language) {
        if (target) {
            target->changeLanguage(language);
        }
    };
    actions.chooseRegister = [target](HarpRegister harpRegister) {
        if (target) {
            AppSettings::Changes changes;
            changes.harpRegister = harpRegister;
            target->change(target->settings().copyWith(changes));
        }
    };
    actions.toggle = [target](DisplaySwitch which, bool selected) {
        if (!target) {
            return;
        }
        AppSettings::Changes changes;
        switch (which) {
        case DisplaySwitch::bends:
            changes.bends = selected;
            break;
        case DisplaySwitch::overbends:
            changes.overbends = selected;
            break;
        case DisplaySwitch::numbers:
            changes.numbers = selected;
            if (selected) {
                changes.tabLabels = false;
            }
            break;
        case DisplaySwitch::tabLabels:
            changes.tabLabels = selected;
            if (selected) {
                changes.numbers = false;
            }
            break;
        case DisplaySwitch::onlyScale:
            changes.onlyScale = selected;
            break;
        }
        target->change(target->settings().copyWith(changes));
    };
    actions.openSupportPage = [target] {
        if (target) {
            target->openSupportPage();
        }
    };
    return actions;
}

SettingsContent::SettingsContent(ReedwiseScreenState& state, std::function<void()> close,
                                 QWidget* parent)
    : SettingsContent(
          settingsInputOf(state),
          [&state, close = std::move(close)] {
              SettingsActions actions = settingsActionsFor(state);
              actions.close = close;
              return actions;
          }(),
          parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setInput(settingsInputOf(*source));
        }
    });
    // The version is asked for once, when the sheet is first built, and kept.
    state.requestPackageInfo();
}

} // namespace reedwise
