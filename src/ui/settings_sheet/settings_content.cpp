#include "ui/settings_sheet/settings_content.h"

#include "l10n/app_strings.h"
#include "l10n/deployment_settings.h"
#include "presentation/palette.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/link_button.h"
#include "ui/kit/toggle_chip.h"
#include "ui/kit/wrap_layout.h"
#include "ui/settings_sheet/support_message.h"
#include "ui/theme/poster_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <optional>

namespace reedwise {

namespace {

constexpr HarpRegister registers[] = {HarpRegister::low, HarpRegister::standard,
                                      HarpRegister::high};

struct SwitchText {
    DisplaySwitch which;
    const char* key;
    const char* label;
};
// In the order of DisplaySwitch, which indexes the chips.
constexpr SwitchText switches[] = {
    {DisplaySwitch::bends, "show-bends", QT_TRANSLATE_NOOP("Reedwise", "Bends")},
    {DisplaySwitch::overbends, "show-overbends", QT_TRANSLATE_NOOP("Reedwise", "Overbends")},
    {DisplaySwitch::numbers, "show-numbers", QT_TRANSLATE_NOOP("Reedwise", "Degrees")},
    {DisplaySwitch::tabLabels, "show-tab", QT_TRANSLATE_NOOP("Reedwise", "Tab")},
    {DisplaySwitch::onlyScale, "only-scale", QT_TRANSLATE_NOOP("Reedwise", "Scale notes only")},
};
static_assert(std::size(switches) == displaySwitchCount);

QIcon closeIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(palette::ink), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 12), QPointF(36, 36));
    painter.drawLine(QPointF(36, 12), QPointF(12, 36));
    return QIcon(pixmap);
}

QFont sized(QFont font, double pixels) {
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    return font;
}

bool selectedOf(const SettingsInput& input, DisplaySwitch which) {
    switch (which) {
    case DisplaySwitch::bends:
        return input.bends;
    case DisplaySwitch::overbends:
        return input.overbends;
    case DisplaySwitch::numbers:
        return input.numbers;
    case DisplaySwitch::tabLabels:
        return input.tabLabels;
    case DisplaySwitch::onlyScale:
        break;
    }
    return input.onlyScale;
}

} // namespace

SettingsContent::SettingsContent(SettingsInput input, SettingsActions actions, QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("settings-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("settings-title"));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor::fromRgba(palette::text));
    m_title->setPalette(titlePalette);
    // The app bar's icon button: focus ring and Enter as everywhere else.
    m_close = new IconButton(QStringLiteral("close-settings"), this);
    m_close->setAutoRaise(true);
    m_close->setIcon(closeIcon());
    m_close->setIconSize(QSize(24, 24));
    m_close->setMinimumSize(48, 48);
    m_close->setFocusPolicy(Qt::TabFocus);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_actions.close) {
            m_actions.close();
        }
    });
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);
    column->addSpacing(12);

    m_language = new LabelledDropdown(QStringLiteral("app-language"), {}, [this](int index) {
        if (m_actions.chooseLanguage) {
            const auto languages = shippedLanguages();
            if (index >= 0 && index < qsizetype(languages.size())) {
                m_actions.chooseLanguage(languages[index]);
            }
        }
    });
    column->addWidget(m_language);
    column->addSpacing(12);

    m_register = new LabelledDropdown(QStringLiteral("harp-register"), {}, [this](int index) {
        if (m_actions.chooseRegister && index >= 0 && index < 3) {
            m_actions.chooseRegister(registers[index]);
        }
    });
    column->addWidget(m_register);
    column->addSpacing(12);

    auto* chipRow = new QWidget(this);
    chipRow->setObjectName(QStringLiteral("display-switches"));
    auto* wrap = new WrapLayout(8, 4, chipRow);
    for (int i = 0; i < displaySwitchCount; ++i) {
        const SwitchText& s = switches[i];
        m_chips[i] = new ToggleChip(QLatin1String(s.key), chipRow);
        wrap->addWidget(m_chips[i]);
        const DisplaySwitch which = s.which;
        connect(m_chips[i], &ToggleChip::toggledByUser, this, [this, which](bool selected) {
            if (m_actions.toggle) {
                m_actions.toggle(which, selected);
            }
        });
    }
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    chipRow->setSizePolicy(chipPolicy);
    column->addWidget(chipRow);
    column->addSpacing(20);

    m_support = new SupportMessage(this);
    connect(m_support->link(), &LinkButton::clicked, this, [this] {
        if (m_actions.openSupportPage) {
            m_actions.openSupportPage();
        }
    });
    column->addWidget(m_support);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("app-version"));
    m_version->setContentsMargins(0, 12, 0, 0);
    m_version->setPalette(titlePalette);
    column->addWidget(m_version);
    column->addStretch(1);
    refresh();
}

ToggleChip* SettingsContent::chip(DisplaySwitch which) const {
    return m_chips[int(which)];
}

void SettingsContent::setInput(SettingsInput input) {
    m_input = std::move(input);
    refresh();
}

void SettingsContent::refresh() {
    const QLocale& locale = m_input.locale;
    const double scale = m_input.textScale > 0 ? m_input.textScale : 1.0;
    m_title->setFont(posterTheme().titleLarge(scale));
    m_title->setText(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Settings")));
    setAccessibleName(m_title->text()); // the sheet is announced by its title
    m_close->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Close")));
    m_close->setToolTip(m_close->accessibleName());

    DropdownModel language;
    // Each language by its own name, never translated.
    QStringList languageNames;
    const auto languages = shippedLanguages();
    for (AppLanguage shipped : languages) {
        languageNames.append(languageNativeName(shipped));
    }
    language.items = LabelledDropdown::items(languageNames);
    language.label = uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Language"));
    // The language in force, also while the stored choice is "system".
    language.value =
        int(std::find(languages.begin(), languages.end(), languageOf(locale)) - languages.begin());
    m_language->setModel(language);

    DropdownModel harpRegister;
    harpRegister.items = LabelledDropdown::items(
        {QStringLiteral("Low"), QStringLiteral("Standard"), QStringLiteral("High")});
    harpRegister.label = uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Register"));
    harpRegister.value =
        int(std::find(std::begin(registers), std::end(registers), m_input.harpRegister) -
            std::begin(registers));
    m_register->setModel(harpRegister);

    for (int i = 0; i < displaySwitchCount; ++i) {
        m_chips[i]->setText(uiText(locale, switches[i].label));
        m_chips[i]->setSelected(selectedOf(m_input, switches[i].which));
    }

    const QFont body = sized(font(), 14 * scale);
    // One sentence around its link word, so that a translation may place the link anywhere.
    //: %1 is the link word ("support"), %2 the partner site's name
    const QString sentence =
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Please %1 the developer and %2."));
    qsizetype link = sentence.indexOf(QLatin1String("%1"));
    if (link < 0) {
        link = sentence.size();
    }
    m_support->setTexts(sentence.left(link),
                        //: the link word of "Please %1 the developer and %2."
                        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "support")),
                        sentence.mid(link + 2).replace(QLatin1String("%2"), partnerSiteName()),
                        body);
    m_version->setFont(sized(font(), 12 * scale));
    m_version->setText(m_input.versionLine);
    m_version->setVisible(!m_input.versionLine.isEmpty());
}

} // namespace reedwise
