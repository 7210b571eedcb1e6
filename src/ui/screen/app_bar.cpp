#include "ui/screen/app_bar.h"

#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/kit/icon_button.h"
#include "ui/screen/app_bar_icons.h"
#include "ui/theme/poster_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

namespace reedwise {

namespace {

const QColor barInk = QColor::fromRgba(posterColors::ink);

} // namespace

AppBar::AppBar(ReedwiseScreenState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setObjectName(QStringLiteral("app-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4 + ruleWidth);
    layout->setSpacing(0);

    m_back = iconButton("back-to-diagram");
    m_back->setIcon(appBarIcon(AppBarIcon::backArrow, barInk));
    connect(m_back, &QToolButton::clicked, &m_state, &ReedwiseScreenState::switchSection);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("app-bar-title"));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, barInk);
    m_title->setPalette(titlePalette);

    m_bendometer = iconButton("open-bendometer");
    m_bendometer->setIcon(appBarIcon(AppBarIcon::equalizer, barInk));
    connect(m_bendometer, &QToolButton::clicked, &m_state, &ReedwiseScreenState::switchSection);

    m_sound = iconButton("toggle-sound");
    m_sound->setCheckable(true);
    // A screen reader's toggle action changes the check state without a click.
    connect(m_sound, &QToolButton::toggled, this, &AppBar::soundToggled);

    m_settings = iconButton("open-settings");
    m_settings->setIcon(appBarIcon(AppBarIcon::tune, barInk));
    connect(m_settings, &QToolButton::clicked, this, &AppBar::settingsRequested);

    layout->addWidget(m_back);
    layout->addSpacing(12);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_bendometer);
    layout->addWidget(m_sound);
    layout->addWidget(m_settings);
    refresh();
}

QToolButton* AppBar::iconButton(const char* key) {
    auto* button = new IconButton(QLatin1String(key), this);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(48, 48);
    return button;
}

void AppBar::soundToggled(bool soundOn) {
    if (soundOn == m_state.muted()) {
        m_state.toggleSound();
    }
    // The button shows the controller's state, whatever became of the request.
    const QSignalBlocker blocker(m_sound);
    m_sound->setChecked(!m_state.muted());
}

void AppBar::refresh() {
    const double scale = m_state.textScale();
    const bool open = m_state.bendometerOpen();
    const bool loading = m_state.loading();
    const bool muted = m_state.muted();
    const auto& language = m_state.language();
    // The meter redraws the screen many times a second; the bar only changes with these.
    const Shown shown{scale, open, loading, muted, language.locale().name()};
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;

    m_title->setFont(posterTheme().appBarTitle(scale));
    // The product name is not translated.
    m_title->setText(
        open ? reedwise::tr(language, QStringLiteral("Бендометр"), QStringLiteral("Bendometer"))
             : QStringLiteral("Reedwise"));
    setMinimumHeight(std::max(56, m_title->sizeHint().height() + 8) + ruleWidth);

    m_back->setVisible(open);
    m_back->setAccessibleName(
        reedwise::tr(language, QStringLiteral("Назад"), QStringLiteral("Back")));

    m_bendometer->setVisible(!open);
    m_bendometer->setEnabled(!loading);
    m_bendometer->setAccessibleName(
        reedwise::tr(language, QStringLiteral("Бендометр"), QStringLiteral("Bendometer")));
    m_bendometer->setToolTip(m_bendometer->accessibleName());

    m_sound->setEnabled(!loading);
    m_sound->setChecked(!muted); // a toggle that is on while sound is on
    m_sound->setIcon(appBarIcon(muted ? AppBarIcon::speakerOff : AppBarIcon::speakerOn, barInk));
    m_sound->setProperty("iconName", muted ? "speaker-off" : "speaker-on");
    m_sound->setAccessibleName(
        muted ? reedwise::tr(language, QStringLiteral("Включить звук"), QStringLiteral("Unmute"))
              : reedwise::tr(language, QStringLiteral("Выключить звук"), QStringLiteral("Mute")));
    m_sound->setToolTip(m_sound->accessibleName());

    m_settings->setEnabled(!loading);
    // Named, so that a screen reader says more than "button".
    m_settings->setAccessibleName(reedwise::tr(language, QStringLiteral("Настройки")));
    m_settings->setToolTip(m_settings->accessibleName());
}

void AppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(posterColors::appBar));
    painter.fillRect(QRect(0, height() - ruleWidth, width(), ruleWidth),
                     QColor::fromRgba(posterColors::brickRed));
}

} // namespace reedwise
