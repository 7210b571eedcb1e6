#pragma once

#include "ui/settings_sheet/settings_input.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace reedwise {

class LabelledDropdown;
class ReedwiseScreenState;
class SupportMessage;
class ToggleChip;

// The content of the settings sheet, top to bottom: the title with the close button, the
// language and register dropdowns, the display switches, the support sentence and the
// version line. Passive: it shows a SettingsInput and runs SettingsActions; every change of
// the input updates the same controls in place.
class SettingsContent : public QWidget {
    Q_OBJECT
public:
    // Follows the controller: updated on every changed(); asks for the version once.
    SettingsContent(ReedwiseScreenState& state, std::function<void()> close,
                    QWidget* parent = nullptr);
    SettingsContent(SettingsInput input, SettingsActions actions, QWidget* parent = nullptr);

    void setInput(SettingsInput input);
    const SettingsInput& input() const { return m_input; }

    QLabel* title() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    LabelledDropdown* languageDropdown() const { return m_language; }
    LabelledDropdown* registerDropdown() const { return m_register; }
    ToggleChip* chip(DisplaySwitch which) const;
    SupportMessage* supportMessage() const { return m_support; }
    QLabel* versionLabel() const { return m_version; }

private:
    void refresh();

    SettingsInput m_input;
    SettingsActions m_actions;
    QLabel* m_title;
    QToolButton* m_close;
    LabelledDropdown* m_language;
    LabelledDropdown* m_register;
    ToggleChip* m_chips[displaySwitchCount];
    SupportMessage* m_support;
    QLabel* m_version;
};

} // namespace reedwise
