#include "ui/setup/setup_actions.h"

#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "l10n/music_texts.h"
#include "ui/chart/chart_input.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace reedwise {

namespace {

constexpr char setupSuffix[] = ".reedwise.json";

QString chooseSave(QWidget* parent, const QString& title, const QString& suggested,
                   const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
}

QString chooseOpen(QWidget* parent, const QString& title, const QString& suggested,
                   const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, suggested, filter);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& question) {
    return QMessageBox::question(parent, title, question) == QMessageBox::Yes;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

SetupActions::SetupActions(QWidget* host, ReedwiseScreenState& state)
    : QObject(host)
    , m_host(host)
    , m_state(state)
    , m_chooseSave(chooseSave)
    , m_chooseOpen(chooseOpen)
    , m_confirm(askYesNo)
    , m_share(new QAction(this))
    , m_open(new QAction(this)) {
    m_share->setObjectName(QStringLiteral("share-setup"));
    m_share->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_open->setObjectName(QStringLiteral("open-setup"));
    m_open->setShortcut(QKeySequence::Open);
    for (QAction* action : actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(m_share, &QAction::triggered, this, &SetupActions::share);
    connect(m_open, &QAction::triggered, this, &SetupActions::open);
    refreshTexts();
}

QString SetupActions::text(const char* source) const {
    return uiText(m_state.language(), source);
}

void SetupActions::refreshTexts() {
    m_share->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Share setup…")));
    m_open->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Open setup…")));
}

void SetupActions::share() {
    const AppSettings& settings = m_state.settings();
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("%1-harp-position-%2%3")
                          .arg(keyNames()[settings.keys().harpKey()])
                          .arg(settings.keys().position())
                          .arg(QLatin1String(setupSuffix)));
    const QString path =
        m_chooseSave(m_host, text(QT_TRANSLATE_NOOP("Reedwise", "Share setup")), suggested,
                     text(QT_TRANSLATE_NOOP("Reedwise", "Reedwise setup (*.reedwise.json)")));
    if (!path.isEmpty()) {
        shareTo(path);
    }
}

bool SetupActions::shareTo(QString path) {
    if (!path.endsWith(QLatin1String(setupSuffix))) {
        path += QLatin1String(setupSuffix);
    }
    QString error;
    if (writeWhole(path, setupFileText(m_state.settings()), &error)) {
        m_state.notify(text(QT_TRANSLATE_NOOP("Reedwise", "Setup saved as %1."))
                           .arg(QFileInfo(path).fileName()));
        return true;
    }
    m_state.notify(text(QT_TRANSLATE_NOOP("Reedwise", "Could not save the setup: %1.")).arg(error));
    return false;
}

void SetupActions::open() {
    const QString path =
        m_chooseOpen(m_host, text(QT_TRANSLATE_NOOP("Reedwise", "Open setup")),
                     QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                     text(QT_TRANSLATE_NOOP("Reedwise", "Reedwise setup (*.reedwise.json)")));
    if (!path.isEmpty()) {
        openFrom(path);
    }
}

QString SetupActions::question(const QString& file, const AppSettings& setup) const {
    const QLocale& locale = m_state.language().locale();
    return text(QT_TRANSLATE_NOOP("Reedwise", "Apply the setup from %1? It shows: %2."))
        .arg(file, chartHeader(setup, locale));
}

bool SetupActions::keepTuning(const HarpTuning& tuning) {
    for (const HarpTuning& mine : m_state.settings().customTunings()) {
        if (mine.id() == tuning.id()) {
            return true; // the very same tuning: the reader refuses any other with its id
        }
    }
    if (m_state.tuningFolder().isEmpty()) {
        return false; // no folder to keep it in: the tuning lives for this session
    }
    const QDir folder(m_state.tuningFolder());
    const QString path = folder.filePath(tuning.id() + QStringLiteral(".json"));
    QString error;
    // Never over a file of another tuning that happens to have this name.
    return !QFileInfo::exists(path) && QDir().mkpath(folder.path()) &&
           writeWhole(path, tuningFileText(tuning), &error);
}

bool SetupActions::openFrom(const QString& path) {
    const SetupFileResult read = readSetupPath(path, m_state.settings());
    if (read.error) {
        m_state.notify(setupFileErrorText(*read.error, m_state.language().locale()));
        return false;
    }
    const QString file = QFileInfo(path).fileName();
    if (!m_confirm(m_host, text(QT_TRANSLATE_NOOP("Reedwise", "Open setup")),
                   question(file, *read.settings))) {
        return false;
    }
    const bool kept = !read.tuning || keepTuning(*read.tuning);
    m_state.change(*read.settings);
    if (!kept) {
        m_state.notify(
            text(QT_TRANSLATE_NOOP("Reedwise",
                                   "The tuning %1 applies for this session only: its file could "
                                   "not be written to %2."))
                .arg(tuningName(*read.tuning, m_state.language().locale()),
                     QDir::toNativeSeparators(m_state.tuningFolder())));
    }
    return true;
}

} // namespace reedwise
