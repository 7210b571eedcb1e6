#include "ui/tab_sheet/tab_sheet.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "ui/bendometer/panel_button.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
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

QComboBox* targetBox(const char* key, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(key));
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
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
    , m_position(targetBox("tab-position", this))
    , m_harpKey(targetBox("tab-harp-key", this))
    , m_tuning(targetBox("tab-tuning", this))
    , m_register(targetBox("tab-register", this))
    , m_keep(targetBox("tab-keep", this))
    , m_retab(new PanelButton(QStringLiteral("retab"), QString(), this)) {
    setObjectName(QStringLiteral("tab-sheet"));
    // The text areas take the fields' look: white, a hairline, 2-wide brick red with focus.
    setStyleSheet(
        QStringLiteral("QPlainTextEdit, QListWidget { background: %1; color: %2;"
                       " border: 1px solid %3; border-radius: 3px; }"
                       "QPlainTextEdit:focus, QListWidget:focus { border: 2px solid %4; }")
            .arg(colorName(palette::fieldFill), colorName(palette::fieldText),
                 colorName(palette::fieldBorder), colorName(palette::fieldFocusBorder)));
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_editor->setObjectName(QStringLiteral("tab-text"));
    m_editor->setFont(mono);
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_notes->setObjectName(QStringLiteral("tab-notes"));
    m_notes->setFont(mono);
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

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* targets = new QGridLayout;
    const QList<QComboBox*> boxes = {m_position, m_harpKey, m_tuning, m_register, m_keep};
    for (int i = 0; i < boxes.size(); ++i) {
        auto* label = new QLabel(this);
        label->setBuddy(boxes[i]);
        m_targetLabels.append(label);
        targets->addWidget(label, 0, i);
        targets->addWidget(boxes[i], 1, i);
    }
    targets->addWidget(m_retab, 1, int(boxes.size()));
    column->addLayout(targets);

    for (int position = 1; position <= 12; ++position) {
        m_position->addItem(QString::number(position));
    }
    for (const QString& key : keyNames()) {
        m_harpKey->addItem(key);
    }
    for (int i = 0; i < harpTunings().size(); ++i) {
        m_tuning->addItem(QString());
    }
    // The register names are never translated, as in the settings sheet.
    for (const char* name : {"Low", "Standard", "High"}) {
        m_register->addItem(QLatin1String(name));
    }
    m_keep->addItem(QString());
    m_keep->addItem(QString());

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
            m_actions.togglePlayback(m_input.playing ? QList<Pitch>() : m_view.pitches);
        }
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_editor->toPlainText()); });
    connect(m_retab, &QPushButton::clicked, this, &TabSheet::retab);

    {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_input.settings.lastTab());
    }
    refreshTexts();
    refreshTargets();
    reread();
    resize(720, 560);
}

void TabSheet::setInput(const TabSheetInput& input) {
    if (input == m_input) {
        return;
    }
    const bool harpChanged = tabSettingOf(input.settings) != tabSettingOf(m_input.settings);
    const bool textsChanged = input.locale != m_input.locale || input.playing != m_input.playing;
    m_input = input;
    // A re-tab brings its text as the kept one; an edit here is kept already.
    if (m_input.settings.lastTab() != m_editor->toPlainText()) {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(m_input.settings.lastTab());
    }
    if (textsChanged) {
        refreshTexts();
    }
    if (harpChanged) {
        refreshTargets();
    }
    reread();
}

void TabSheet::refreshTexts() {
    const QLocale& locale = m_input.locale;
    const QString tab = uiText(locale, QStringLiteral("Табулатура"), QStringLiteral("Tab"));
    setWindowTitle(tab + QStringLiteral(" — Reedwise"));
    setAccessibleName(tab);
    m_editor->setAccessibleName(tab);
    m_notes->setAccessibleName(uiText(locale, QStringLiteral("Ноты"), QStringLiteral("Notes")));
    m_errors->setAccessibleName(uiText(locale, QStringLiteral("Ошибки"), QStringLiteral("Errors")));
    m_play->setText(m_input.playing
                        ? uiText(locale, QStringLiteral("Стоп"), QStringLiteral("Stop"))
                        : uiText(locale, QStringLiteral("Играть"), QStringLiteral("Play")));
    m_copy->setText(uiText(locale, QStringLiteral("Копировать"), QStringLiteral("Copy")));
    m_retab->setText(uiText(locale, QStringLiteral("Переложить"), QStringLiteral("Re-tab")));
    const QStringList labels = {
        uiText(locale, QStringLiteral("Позиция")), uiText(locale, QStringLiteral("Гарм.")),
        uiText(locale, QStringLiteral("Строй")), uiText(locale, QStringLiteral("Регистр")),
        uiText(locale, QStringLiteral("Сохранить"), QStringLiteral("Keep"))};
    const QList<QComboBox*> boxes = {m_position, m_harpKey, m_tuning, m_register, m_keep};
    for (int i = 0; i < boxes.size(); ++i) {
        m_targetLabels[i]->setText(labels[i]);
        boxes[i]->setAccessibleName(labels[i]);
    }
    for (int i = 0; i < harpTunings().size(); ++i) {
        m_tuning->setItemText(i, uiText(locale, harpTunings()[i].displayName()));
    }
    m_keep->setItemText(0, uiText(locale, QStringLiteral("ступени"), QStringLiteral("degrees")));
    m_keep->setItemText(1, uiText(locale, QStringLiteral("ноты"), QStringLiteral("notes")));
    const double scale = m_input.textScale > 0 ? m_input.textScale : 1.0;
    QFont font = posterTheme().titleMedium(scale);
    font.setPixelSize(std::max(1, int(14 * scale)));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_status, m_play, m_copy, m_retab}) {
        widget->setFont(font);
    }
}

void TabSheet::refreshTargets() {
    const AppSettings& settings = m_input.settings;
    m_position->setCurrentIndex(settings.keys().position() - 1);
    m_harpKey->setCurrentIndex(settings.keys().harpKey());
    m_tuning->setCurrentIndex(settings.tuningIndex());
    m_register->setCurrentIndex(
        int(std::find(std::begin(registers), std::end(registers), settings.harpRegister()) -
            std::begin(registers)));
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
    const TabSetting target{KeySelection(m_harpKey->currentIndex(), m_position->currentIndex() + 1),
                            m_tuning->currentIndex(), registers[m_register->currentIndex()],
                            m_input.settings.slider(), m_input.settings.overbends()};
    const TabTransposeMode mode =
        m_keep->currentIndex() == 0 ? TabTransposeMode::keepDegrees : TabTransposeMode::keepNotes;
    const std::optional<Retab> result =
        retabbed(m_editor->toPlainText(), m_input.settings, target, mode);
    if (result && m_actions.retab) {
        m_actions.retab(result->settings);
    }
}

} // namespace reedwise
