#include "ui/tuning_editor/tuning_actions.h"

#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/tuning_editor/tuning_editor_dialog.h"

#include <QApplication>

namespace reedwise {

TuningActions::TuningActions(QWidget* host, ReedwiseScreenState& state)
    : QObject(host)
    , m_host(host)
    , m_state(state)
    , m_run([](TuningEditorDialog& dialog) { dialog.exec(); })
    , m_edit(new QAction(this))
    , m_create(new QAction(this)) {
    m_edit->setObjectName(QStringLiteral("edit-tuning"));
    m_edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_create->setObjectName(QStringLiteral("new-tuning"));
    m_create->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    for (QAction* action : actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(m_edit, &QAction::triggered, this, &TuningActions::edit);
    connect(m_create, &QAction::triggered, this, &TuningActions::create);
    refreshTexts();
}

void TuningActions::refreshTexts() {
    m_edit->setText(uiText(m_state.language(), QT_TRANSLATE_NOOP("Reedwise", "Edit tuning…")));
    m_create->setText(uiText(m_state.language(), QT_TRANSLATE_NOOP("Reedwise", "New tuning…")));
}

void TuningActions::edit() {
    const HarpTuning& current = m_state.settings().tuning();
    open(current, m_state.tuningFileOf(current.id()));
}

void TuningActions::create() {
    open(harpTunings().first(), {});
}

void TuningActions::open(const HarpTuning& start, const QString& file) {
    // The control that opened the editor (the tuning field, the diagram) has the focus back
    // once it closes, with the look it had.
    const QPointer<QWidget> opener = QApplication::focusWidget();
    TuningEditorDialog dialog(start, file, m_state.tuningFolder(), m_state.settings(),
                              m_state.language().locale(), m_host);
    m_run(dialog);
    if (dialog.deleted() || !dialog.savedId().isEmpty()) {
        m_state.reloadTunings(dialog.savedId());
    }
    if (opener && opener->isVisible() && opener->isEnabled()) {
        opener->activateWindow();
        opener->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace reedwise
