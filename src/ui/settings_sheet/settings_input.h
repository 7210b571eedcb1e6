#pragma once

#include "settings/app_language.h"
#include "settings/app_settings.h"

#include <QLocale>
#include <QString>

#include <functional>

namespace reedwise {

// What the settings sheet shows, copied from the controller on every change.
struct SettingsInput {
    // The interface language's locale, the context of every text.
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    HarpRegister harpRegister = HarpRegister::standard;
    bool bends = true;
    bool overbends = false;
    bool numbers = false;
    bool tabLabels = false;
    bool onlyScale = false;
    // Empty: no version line.
    QString versionLine;
    double textScale = 1.0;
};

// The display switches of the sheet, in their order there. Degrees and tab exclude each
// other: with neither, cells show note names.
enum class DisplaySwitch { bends, overbends, numbers, tabLabels, onlyScale };
constexpr int displaySwitchCount = 5;

// What the sheet's controls do.
struct SettingsActions {
    std::function<void(AppLanguage)> chooseLanguage;
    std::function<void(HarpRegister)> chooseRegister;
    std::function<void(DisplaySwitch, bool)> toggle;
    std::function<void()> openSupportPage;
    std::function<void()> close;
};

class ReedwiseScreenState;
SettingsInput settingsInputOf(const ReedwiseScreenState& state);
// The controller's operations behind the sheet's controls; close is left to the caller.
SettingsActions settingsActionsFor(ReedwiseScreenState& state);

} // namespace reedwise
