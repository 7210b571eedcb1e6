/*
 * Shows the title, the section and sheet buttons and the sound toggle, and offers some of them as
 * window-wide shortcuts. The owner supplies the contents through setInput() and is asked for
 * changes through the actions; the bar does not change its own input. m_shown holds the last
 * input, and both the sound toggle and the shortcuts are decided from it. Shortcuts also depend on
 * a separate switch, combined in updateShortcuts().
 */
#include "ui/screen/app_bar.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "ui/kit/icon_button.h"
#include "ui/screen/app_bar_icons.h"
#include "ui/theme/poster_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>

namespace reedwise {

namespace {

const QColor barInk = QColor::fromRgba(palette::ink);

// The button's name, with its keys in the tooltip and as its accessible description.
void showKeys(QToolButton* button, const QLocale& locale, const QKeySequence& keys) {
    // Reads the accessible name for the tooltip, so the name has to be set before this is called.
    const QString shown = keys.toString(QKeySequence::NativeText);
    button->setToolTip(button->accessibleName() + QStringLiteral(" (") + shown +
                       QStringLiteral(")"));
    button->setAccessibleDescription(
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Shortcut: %1")).arg(shown));
}

} // namespace

AppBar::AppBar(AppBarInput input, AppBarActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("app-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    // The extra space at the bottom keeps the buttons clear of the rule that paintEvent() draws
    // there.
    layout->setContentsMargins(4, 4, 4, 4 + ruleWidth);
    layout->setSpacing(0);

    // Back and the Bendometer button share one action, as they switch between the same two
    // sections; setInput() shows one of them at a time.
    m_back = iconButton("back-to-diagram", m_actions.switchSection);
    m_back->setIcon(appBarIcon(AppBarIcon::backArrow, barInk));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("app-bar-title"));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, barInk);
    m_title->setPalette(titlePalette);

    m_bendometer = iconButton("open-bendometer", m_actions.switchSection);
    m_bendometer->setIcon(appBarIcon(AppBarIcon::equalizer, barInk));

    // Has no click action: its work hangs on the toggled signal, and a click handler as well would
    // ask twice.
    m_sound = iconButton("toggle-sound", nullptr);
    m_sound->setCheckable(true);
    // A screen reader's toggle action changes the check state without a click.
    connect(m_sound, &QToolButton::toggled, this, &AppBar::soundToggled);

    m_settings = iconButton("open-settings", m_actions.openSettings);
    m_settings->setIcon(appBarIcon(AppBarIcon::tune, barInk));

    m_tab = iconButton("open-tab", m_actions.openTab);
    m_tab->setIcon(appBarIcon(AppBarIcon::harmonicaTab, barInk));

    m_bendometerShortcut = new QShortcut(bendometerKeys(), this);
    m_bendometerShortcut->setContext(Qt::WindowShortcut);
    connect(m_bendometerShortcut, &QShortcut::activated, this, [this] {
        if (m_actions.switchSection) {
            m_actions.switchSection();
        }
    });
    m_soundShortcut = new QShortcut(soundKeys(), this);
    m_soundShortcut->setContext(Qt::WindowShortcut);
    // Toggles the button instead of calling the action, so the key takes the same path through
    // soundToggled() as a click.
    connect(m_soundShortcut, &QShortcut::activated, m_sound, &QToolButton::toggle);
    m_tabShortcut = new QShortcut(tabKeys(), this);
    m_tabShortcut->setContext(Qt::WindowShortcut);
    connect(m_tabShortcut, &QShortcut::activated, this, [this] {
        if (m_actions.openTab) {
            m_actions.openTab();
        }
    });

    layout->addWidget(m_back);
    layout->addSpacing(12);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_bendometer);
    layout->addWidget(m_tab);
    layout->addWidget(m_sound);
    layout->addWidget(m_settings);
    setInput(input);
}

QToolButton* AppBar::iconButton(const char* key, const std::function<void()>& action) {
    auto* button = new IconButton(QLatin1String(key), this);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(48, 48);
    // An empty function is not connected, so such a button does nothing when clicked.
    if (action) {
        connect(button, &QToolButton::clicked, this, action);
    }
    return button;
}

void AppBar::soundToggled(bool soundOn) {
    // Checked means sound on, so soundOn == muted means the button now differs from the input and
    // a user asked for the change. If the input says muted and the button goes on, both are true
    // and the action runs. When setInput() sets the button to match, they differ and nothing is
    // asked.
    if (m_shown && soundOn == m_shown->muted && m_actions.toggleSound) {
        m_actions.toggleSound();
    }
    // The button shows its input, whatever became of the request.
    const QSignalBlocker blocker(m_sound);
    // A synchronous setInput() during the action has already updated m_shown, so the button keeps
    // its new state; without one it goes back. The blocker stops this correction from calling
    // soundToggled() again.
    m_sound->setChecked(!(m_shown && m_shown->muted));
}

void AppBar::setInput(const AppBarInput& input) {
    // m_shown is empty before the first input, which therefore never counts as equal.
    if (m_shown == input) {
        return;
    }
    // Must be stored before the sound button is set below: soundToggled() compares with it, and
    // the old value would make the update look like a user's request.
    m_shown = input;
    const QLocale& locale = input.locale;
    const bool open = input.bendometerOpen;

    m_title->setFont(posterTheme().appBarTitle(input.textScale));
    // The product name is not translated.
    m_title->setText(open ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Bendometer"))
                          : QStringLiteral("Reedwise"));
    // Measured after font and text are set. 56 is a 48 button with margins of 4 above and below; a
    // title 60 high raises it to 68, and the rule is added to either.
    setMinimumHeight(std::max(56, m_title->sizeHint().height() + 8) + ruleWidth);

    m_back->setVisible(open);
    m_back->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Back")));
    showKeys(m_back, locale, bendometerKeys());

    m_bendometer->setVisible(!open);
    m_bendometer->setEnabled(!input.loading);
    m_bendometer->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Bendometer")));
    showKeys(m_bendometer, locale, bendometerKeys());

    const bool muted = input.muted;
    m_sound->setEnabled(!input.loading);
    m_sound->setChecked(!muted); // a toggle that is on while sound is on
    m_sound->setIcon(appBarIcon(muted ? AppBarIcon::speakerOff : AppBarIcon::speakerOn, barInk));
    m_sound->setProperty("iconName", muted ? "speaker-off" : "speaker-on");
    // The name says what a press will do, while the icon shows the present state.
    m_sound->setAccessibleName(muted ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Unmute"))
                                     : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Mute")));
    showKeys(m_sound, locale, soundKeys());
    updateShortcuts();

    m_tab->setVisible(!open);
    m_tab->setEnabled(!input.loading);
    m_tab->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tab")));
    showKeys(m_tab, locale, tabKeys());

    m_settings->setEnabled(!input.loading);
    // Named, so that a screen reader says more than "button".
    m_settings->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Settings")));
    m_settings->setToolTip(m_settings->accessibleName());
}

void AppBar::setShortcutsEnabled(bool enabled) {
    // Remembered, so that a later setInput() does not turn the shortcuts on again by itself.
    m_shortcutsEnabled = enabled;
    updateShortcuts();
}

void AppBar::updateShortcuts() {
    // False as long as there is no input, which also protects the read of m_shown in the last
    // line.
    const bool on = m_shortcutsEnabled && m_shown && !m_shown->loading;
    m_bendometerShortcut->setEnabled(on);
    m_soundShortcut->setEnabled(on);
    // As its button, the tab sheet's keys rest in the Bendometer section.
    m_tabShortcut->setEnabled(on && !m_shown->bendometerOpen);
}

void AppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(palette::appBar));
    painter.fillRect(QRect(0, height() - ruleWidth, width(), ruleWidth),
                     QColor::fromRgba(palette::brickRed));
}

} // namespace reedwise
