#pragma once

#include <QKeySequence>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

class QShortcut;

namespace reedwise {

class ReedwiseScreenState;

// What the app bar shows.
struct AppBarInput {
    double textScale = 1.0;
    bool bendometerOpen = false;
    // The bar's buttons are disabled until the stored settings have loaded.
    bool loading = true;
    bool muted = false;
    // The interface language's locale, the context of every text.
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);

    bool operator==(const AppBarInput&) const = default;
};

// What the app bar's buttons do; empty members do nothing.
struct AppBarActions {
    std::function<void()> switchSection; // the Bendometer button and the back arrow
    std::function<void()> toggleSound;
    std::function<void()> openSettings;
    std::function<void()> openTab;
};

// The controller's fields as the app bar shows them.
AppBarInput appBarInputOf(const ReedwiseScreenState& state);

// The bar at the top of the screen: the title, the back arrow while the Bendometer is open,
// and the Bendometer, tab, sound and settings buttons. Passive: it shows an AppBarInput and runs
// its actions.
class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ruleWidth = 4;
    // Open or close the Bendometer, and switch the sound off or on, from anywhere in the
    // window; neither is one of Qt's standard keys.
    static QKeySequence bendometerKeys() { return QKeySequence(Qt::CTRL | Qt::Key_L); }
    static QKeySequence soundKeys() { return QKeySequence(Qt::CTRL | Qt::Key_M); }
    // Open the tab sheet.
    static QKeySequence tabKeys() { return QKeySequence(Qt::CTRL | Qt::Key_T); }

    // Follows the controller: new input on every changed(), buttons call its operations;
    // the settings button runs openSettings, the tab button openTab.
    AppBar(ReedwiseScreenState& state, std::function<void()> openSettings,
           std::function<void()> openTab, QWidget* parent = nullptr);
    AppBar(AppBarInput input, AppBarActions actions, QWidget* parent = nullptr);

    // Redraws only when the input differs from what is shown: the meter changes the
    // controller many times a second, the bar only with these fields.
    void setInput(const AppBarInput& input);
    const AppBarInput& input() const { return *m_shown; }

    QToolButton* backButton() const { return m_back; }
    QToolButton* bendometerButton() const { return m_bendometer; }
    QToolButton* soundButton() const { return m_sound; }
    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* tabButton() const { return m_tab; }
    QLabel* title() const { return m_title; }
    // Off while something covers the screen (the settings sheet): its keys act on what shows.
    void setShortcutsEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* iconButton(const char* key, const std::function<void()>& action);
    // The one path of every way of working the sound toggle (mouse, keys, accessibility).
    void soundToggled(bool soundOn);
    void updateShortcuts();

    AppBarActions m_actions;
    std::optional<AppBarInput> m_shown;
    QToolButton* m_back;
    QLabel* m_title;
    QToolButton* m_bendometer;
    QToolButton* m_sound;
    QToolButton* m_settings;
    QToolButton* m_tab;
    QShortcut* m_bendometerShortcut;
    QShortcut* m_soundShortcut;
    QShortcut* m_tabShortcut;
    bool m_shortcutsEnabled = true;
};

} // namespace reedwise
