#include "ui/tab_sheet/tab_sheet.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "presentation/palette.h"
#include "ui/bendometer/panel_button.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

namespace reedwise {

namespace {

constexpr HarpRegister registers[] = {HarpRegister::low, HarpRegister::standard,
                                      HarpRegister::high};

QString colorName(QRgb rgb) {
    return QColor::fromRgba(rgb).name(QColor::HexArgb);
}

LabelledDropdown* targetBox(const char* key, std::function<void(int)> chosen, QWidget* parent) {
    return new LabelledDropdown(QLatin1String(key), DropdownModel{}, std::move(chosen), parent);
}

} // namespace

TabSheet::TabSheet(TabSheetInput input, TabSheetActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_input(std::move(input))
    , m_actions(std::move(actions))
    , m_editor(new QPlainTextEdit(this))
    , m_status(new QLabel(this))
    , m_errors(new QListWidget(this))
    , m_notes(new QPlainTextEdit(this))
    , m_play(new PanelButton(QStringLiteral("play-tab"), QString(), this))
    , m_copy(new PanelButton(QStringLiteral("copy-tab"), QString(), this))
    , m_position(targetBox(
          "tab-position",
          [this](int value) {
              m_toPosition = value + 1;
              refreshTargets();
          },
          this))
    , m_harpKey(targetBox(
          "tab-harp-key",
          [this](int value) {
              m_toHarpKey = value;
              refreshTargets();
          },
          this))
    , m_tuning(targetBox(
          "tab-tuning",
          [this](int value) {
              m_toTuning = value;
              refreshTargets();
          },
          this))
    , m_register(targetBox(
          "tab-register",
          [this](int value) {
              m_toRegister = value;
              refreshTargets();
          },
          this))
    , m_keep(targetBox(
          "tab-keep",
          [this](int value) {
              m_toKeep = value;
              refreshTargets();
          },
          this))
    , m_retab(new PanelButton(QStringLiteral("retab"), QString(), this)) {
    setObjectName(QStringLiteral("tab-sheet"));
    // The text areas take the fields' look: white, a hairline, 2-wide brick red with focus.
    setStyleSheet(
        QStringLiteral("QPlainTextEdit, QListWidget { background: %1; color: %2;"
                       " border: 1px solid %3; border-radius: 3px; }"
                       "QPlainTextEdit:focus, QListWidget:focus { border: 2px solid %4; }")
            .arg(colorName(palette::fieldFill), colorName(palette::fieldText),
                 colorName(palette::fieldBorder), colorName(palette::fieldFocusBorder)));
    m_editor->setObjectName(QStringLiteral("tab-text"));
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notes->setObjectName(QStringLiteral("tab-notes"));
    m_notes->setReadOnly(true);
    m_notes->setTabChangesFocus(true);
    m_notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_errors->setObjectName(QStringLiteral("tab-errors"));
    m_errors->setMaximumHeight(110);
    m_status->setObjectName(QStringLiteral("tab-status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(m_editor, 2);
    column->addWidget(m_status);
    column->addWidget(m_errors);
    column->addWidget(m_notes, 2);

    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_play);
    m_buttons->addWidget(m_copy);
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);

    auto* targets = new QHBoxLayout;
    targets->setSpacing(8);
    for (LabelledDropdown* box : {m_position, m_harpKey, m_tuning, m_register, m_keep}) {
        targets->addWidget(box, box == m_tuning ? 2 : 1);
    }
    targets->addWidget(m_retab);
    column->addLayout(targets);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        reread();
        if (m_actions.keep) {
            m_actions.keep(m_editor->toPlainText());
        }
    });
    connect(m_errors, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showError(m_errors->row(item)); });
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_actions.togglePlayback) {
            m_actions.togglePlayback(m_input.playing ? QList<Pitch>() : m_view.pitches,
                                     m_input.playing ? QStringList() : m_view.cells);
        }
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_editor->toPlainText()); });
    connect(m_retab, &QPushButton::clicked, this, &TabSheet::retab);

    {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_input.settings.lastTab());
    }
    resetTargets();
    refreshTexts();
    reread();
    resize(760, 560);
}

void TabSheet::setInput(const TabSheetInput& input) {
    if (input == m_input) {
        return;
    }
    const bool harpChanged = tabSettingOf(input.settings) != tabSettingOf(m_input.settings);
    const bool textsChanged = input.locale != m_input.locale || input.playing != m_input.playing ||
                              input.textScale != m_input.textScale;
    m_input = input;
    // A re-tab brings its text as the kept one; an edit here is kept already.
    if (m_input.settings.lastTab() != m_editor->toPlainText()) {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_input.settings.lastTab());
    }
    if (harpChanged) {
        resetTargets();
    }
    if (textsChanged || harpChanged) {
        refreshTexts();
    }
    reread();
}

void TabSheet::setChartActions(QAction* print, QAction* exportChart) {
    if (m_print) {
        return;
    }
    addActions({print, exportChart});
    const auto button = [this](const char* key, QAction* action) {
        auto* made = new PanelButton(QLatin1String(key), action->text(), this);
        connect(made, &QPushButton::clicked, action, &QAction::trigger);
        // The actions' texts follow the language; the buttons follow them.
        connect(action, &QAction::changed, made, [made, action] { made->setText(action->text()); });
        m_buttons->insertWidget(m_buttons->count() - 1, made);
        return made;
    };
    m_print = button("print-tab-chart", print);
    m_export = button("export-tab-chart", exportChart);
    refreshTexts();
}

void TabSheet::refreshTexts() {
    const QLocale& locale = m_input.locale;
    const QString tab = uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tab"));
    setWindowTitle(tab + QStringLiteral(" — Reedwise"));
    setAccessibleName(tab);
    m_editor->setAccessibleName(tab);
    m_notes->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Notes")));
    m_errors->setAccessibleName(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Errors")));
    m_play->setText(m_input.playing ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Stop"))
                                    : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Play")));
    m_copy->setText(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Copy")));
    m_retab->setText(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Re-tab")));
    refreshTargets();
    const double scale = m_input.textScale > 0 ? m_input.textScale : 1.0;
    QFont font = posterTheme().titleMedium(scale);
    font.setPixelSize(std::max(1, int(14 * scale)));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_status, m_play, m_copy, m_retab, m_print, m_export}) {
        if (widget) {
            widget->setFont(font);
        }
    }
    // The tab and its notes in a fixed-width face, so that notes stand under their tokens.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(std::max(1, int(15 * scale)));
    m_editor->setFont(mono);
    m_notes->setFont(mono);
}

void TabSheet::resetTargets() {
    const AppSettings& settings = m_input.settings;
    m_toPosition = settings.keys().position();
    m_toHarpKey = settings.keys().harpKey();
    m_toTuning = settings.tuningIndex();
    m_toRegister =
        int(std::find(std::begin(registers), std::end(registers), settings.harpRegister()) -
            std::begin(registers));
}

void TabSheet::refreshTargets() {
    const QLocale& locale = m_input.locale;
    QStringList positions;
    for (int position = 1; position <= 12; ++position) {
        positions.append(QString::number(position));
    }
    QStringList keys;
    for (const QString& key : keyNames()) {
        keys.append(key);
    }
    // The user's own tunings follow the built-in ones, as the settings count them.
    QStringList tunings;
    for (const HarpTuning& tuning : harpTunings() + m_input.settings.customTunings()) {
        tunings.append(tuningName(tuning, locale));
    }
    const auto model = [](const QString& label, const QStringList& texts, int value) {
        DropdownModel m;
        m.items = LabelledDropdown::items(texts);
        m.label = label;
        m.value = value;
        return m;
    };
    m_position->setModel(model(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Position")), positions,
                               m_toPosition - 1));
    m_harpKey->setModel(
        model(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Harp")), keys, m_toHarpKey));
    m_tuning->setModel(
        model(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tuning")), tunings, m_toTuning));
    // The register names are never translated, as in the settings sheet.
    m_register->setModel(model(
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Register")),
        {QStringLiteral("Low"), QStringLiteral("Standard"), QStringLiteral("High")}, m_toRegister));
    m_keep->setModel(model(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Keep")),
                           {uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "degrees")),
                            uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "notes"))},
                           m_toKeep));
}

void TabSheet::reread() {
    m_view = tabSheetView(m_editor->toPlainText(), m_input);
    QList<QTextEdit::ExtraSelection> underlines;
    for (const TabError& error : m_view.tab.errors) {
        QTextEdit::ExtraSelection underline;
        const QTextBlock block = m_editor->document()->findBlockByNumber(error.line - 1);
        underline.cursor = QTextCursor(block);
        underline.cursor.setPosition(block.position() + error.column - 1);
        underline.cursor.setPosition(block.position() + error.column - 1 + int(error.token.size()),
                                     QTextCursor::KeepAnchor);
        underline.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        underline.format.setUnderlineColor(QColor::fromRgba(palette::brickRed));
        underlines.append(underline);
    }
    m_editor->setExtraSelections(underlines);
    if (m_errors->count() != m_view.errors.size() || [&] {
            for (int i = 0; i < m_errors->count(); ++i) {
                if (m_errors->item(i)->text() != m_view.errors[i]) {
                    return true;
                }
            }
            return false;
        }()) {
        m_errors->clear();
        m_errors->addItems(m_view.errors);
    }
    m_errors->setVisible(!m_view.errors.isEmpty());
    if (m_notes->toPlainText() != m_view.notes) {
        m_notes->setPlainText(m_view.notes);
    }
    m_play->setEnabled(m_input.playing || !m_view.pitches.isEmpty());
    m_retab->setEnabled(m_view.errors.isEmpty() && !m_view.tab.tokens.isEmpty());
    // The status is set, and so announced, only when it says something new.
    if (m_view.status != m_announced) {
        m_announced = m_view.status;
        m_status->setText(m_view.status);
        m_status->setAccessibleName(m_view.status);
        if (!m_view.errors.isEmpty()) {
            QAccessibleEvent alert(m_status, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
}

void TabSheet::showError(int index) {
    if (index < 0 || index >= m_view.tab.errors.size()) {
        return;
    }
    const TabError& error = m_view.tab.errors[index];
    const QTextBlock block = m_editor->document()->findBlockByNumber(error.line - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + error.column - 1);
    cursor.setPosition(block.position() + error.column - 1 + int(error.token.size()),
                       QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TabSheet::retab() {
    const TabSetting target{KeySelection(m_toHarpKey, m_toPosition),
                            m_toTuning,
                            registers[m_toRegister],
                            m_input.settings.slider(),
                            m_input.settings.overbends(),
                            m_input.settings.customTunings()};
    const TabTransposeMode mode =
        m_toKeep == 0 ? TabTransposeMode::keepDegrees : TabTransposeMode::keepNotes;
    const std::optional<Retab> result =
        retabbed(m_editor->toPlainText(), m_input.settings, target, mode);
    if (result && m_actions.retab) {
        m_actions.retab(result->settings);
    }
}

} // namespace reedwise
