/*
 * Ties the trainer's controls to the screen state and its bend session. Choices made here go to
 * the state, and the widgets are refreshed from the signals that come back: rebuild renews lists,
 * hint and texts, showReading just the ladder and the trace, and attemptEnded the score line. The
 * session may appear after the panel does, so follow attaches to it when it is there and the other
 * methods cope without one. Both dropdowns use 0 for no choice and index + 1 for an entry, which
 * rebuild and the change handlers must keep in step.
 */
#include "ui/trainer/trainer_panel.h"

#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "presentation/diagram_input.h"
#include "presentation/trainer_texts.h"
#include "trainer/bend_session.h"
#include "trainer/drill.h"
#include "trainer/practice_log.h"
#include "ui/bendometer/panel_button.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/trainer/bend_ladder_view.h"
#include "ui/trainer/pitch_trace_view.h"
#include "ui/trainer/progress_plot.h"

#include <QAccessible>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>

namespace reedwise {

namespace {

// The cells a target may be: every cell but the slider's, by hole and then by pitch.
QList<HarpCell> targetCells(const HarpDiagram& diagram) {
    // The order matters beyond display: rebuild numbers the dropdown entries by it, and the change
    // handler calls this again to turn a number back into a cell.
    QList<HarpCell> cells;
    for (int hole = 0; hole < diagram.tuning().holes(); ++hole) {
        cells.append(BendLadder(diagram, hole).steps());
    }
    return cells;
}

// Holes count from 0 in the code and from 1 on screen. The three values go into a single arg call,
// so a percent sign in one of them is not taken for a placeholder.
QString cellTitle(const DiagramInput& names, const HarpCell& cell) {
    //: hole number, row, note with octave
    return uiText(names.locale, QT_TRANSLATE_NOOP("Reedwise", "Hole %1, %2, %3"))
        .arg(QString::number(cell.hole + 1), names.rowLabel(cell.row),
             cell.pitch.nameWithOctave(names.name(cell.pitch)));
}

} // namespace

// Builds the widgets and connections once and leaves the texts empty; rebuild fills them in, so
// the same path serves the first display and later changes. The ladder, trace, score and buttons
// are children of m_practice, which lets rebuild show or hide them together.
TrainerPanel::TrainerPanel(ReedwiseScreenState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_targets(new LabelledDropdown(QStringLiteral("trainer-target"), {}, {}, this))
    , m_drills(new LabelledDropdown(QStringLiteral("trainer-drill"), {}, {}, this))
    , m_hint(new QLabel(this))
    , m_practice(new QWidget(this))
    , m_ladder(new BendLadderView(m_practice))
    , m_trace(new PitchTraceView(m_practice))
    , m_score(new QLabel(m_practice))
    , m_pause(new PanelButton(QStringLiteral("trainer-pause"), QString(), m_practice))
    , m_save(new PanelButton(QStringLiteral("trainer-save-trace"), QString(), m_practice))
    , m_play(new PanelButton(QStringLiteral("trainer-play-target"), QString(), m_practice))
    , m_progress(new PanelButton(QStringLiteral("trainer-progress"), QString(), m_practice))
    , m_clear(new PanelButton(QStringLiteral("trainer-clear"), QString(), m_practice)) {
    setObjectName(QStringLiteral("trainer-panel"));
    m_hint->setObjectName(QStringLiteral("trainer-hint"));
    m_hint->setWordWrap(true);
    m_score->setObjectName(QStringLiteral("trainer-score"));
    m_score->setWordWrap(true);
    // A label takes no keyboard focus by default; with this the score can be reached by Tab.
    m_score->setFocusPolicy(Qt::TabFocus);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_targets, 1);
    lists->addWidget(m_drills, 1);
    auto* plots = new QHBoxLayout;
    plots->addWidget(m_ladder);
    plots->addWidget(m_trace, 1);
    auto* buttons = new QHBoxLayout;
    for (PanelButton* button : {m_pause, m_save, m_play, m_progress, m_clear}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* practice = new QVBoxLayout(m_practice);
    practice->setContentsMargins(0, 0, 0, 0);
    // The stretch gives spare height to the plots, while the score and the buttons keep their own.
    practice->addLayout(plots, 1);
    practice->addWidget(m_score);
    practice->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addLayout(lists);
    column->addWidget(m_hint);
    column->addWidget(m_practice, 1);
    m_practice->setMinimumHeight(260);

    // Value 3 picks cells[2]. 0, or a number past the end of the current diagram's list, clears
    // the target instead of reading out of bounds.
    m_targets->setOnChanged([this](int value) {
        if (!m_state) {
            return;
        }
        const QList<HarpCell> cells = targetCells(m_state->diagram());
        m_state->practise(value > 0 && value <= cells.size() ? std::optional(cells[value - 1])
                                                             : std::nullopt);
    });
    // Numbered like the targets: 1 starts the first shipped drill, and a value outside the list
    // ends the running one.
    m_drills->setOnChanged([this](int value) {
        if (!m_state) {
            return;
        }
        const QList<Drill>& drills = shippedDrills();
        if (value > 0 && value <= drills.size()) {
            m_state->startDrill(drills[value - 1]);
        } else {
            m_state->endDrill();
        }
    });
    // The click only flips the trace. The button's text follows through frozenChanged and rebuild,
    // so pausing with Space on the trace updates it as well.
    connect(m_pause, &QPushButton::clicked, this,
            [this] { m_trace->setFrozen(!m_trace->frozen()); });
    connect(m_trace, &PitchTraceView::frozenChanged, this, &TrainerPanel::rebuild);
    connect(m_save, &QPushButton::clicked, this, &TrainerPanel::saveTrace);
    connect(m_progress, &QPushButton::clicked, this, &TrainerPanel::showProgress);
    // The target is looked up at the click, so the button plays the one now set, even after a
    // drill has moved on.
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_state && m_session && m_session->target()) {
            m_state->playNote(m_session->target()->pitch());
        }
    });
    // The same request as choosing the first entry of the target list.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_state) {
            m_state->practise(std::nullopt);
        }
    });

    connect(&state, &ReedwiseScreenState::changed, this, &TrainerPanel::rebuild);
    // Catches a session made later; one that already exists is picked up by the direct call to
    // follow below.
    connect(&state, &ReedwiseScreenState::trainerCreated, this,
            [this] { follow(m_state ? m_state->trainer() : nullptr); });
    // Must come before rebuild, which reads the target and the drill from m_session. A null
    // trainer is ignored.
    follow(state.trainer());
    rebuild();
}

TrainerPanel::~TrainerPanel() = default;

// Without a state there is no language to ask, so the untranslated source text is returned.
QString TrainerPanel::text(const char* source) const {
    return m_state ? uiText(m_state->language(), source) : QString::fromUtf8(source);
}

void TrainerPanel::follow(BendSession* session) {
    // Following the same session twice would double its connections and run each slot twice per
    // signal.
    if (!session || session == m_session) {
        return;
    }
    m_session = session;
    // A plain change refreshes just the ladder and the trace. A drill's advance also alters the
    // selected target and the hint, so that signal goes to rebuild.
    connect(session, &BendSession::changed, this, &TrainerPanel::showReading);
    connect(session, &BendSession::attemptEnded, this,
            [this](const HarpCell&, const AttemptScore& score) { attemptEnded(score); });
    connect(session, &BendSession::drillAdvanced, this, &TrainerPanel::rebuild);
}

// Runs on state changes, on a drill's advance and when the trace is paused or resumed, so it sets
// everything from current values and must work without a session.
void TrainerPanel::rebuild() {
    if (!m_state) {
        return;
    }
    const DiagramInput& names = m_state->model().diagram;
    const std::optional<BendTarget> target =
        m_session ? m_session->target() : std::optional<BendTarget>();

    DropdownModel targets;
    targets.label = text(QT_TRANSLATE_NOOP("Reedwise", "Practise"));
    targets.items.append({0, text(QT_TRANSLATE_NOOP("Reedwise", "No target"))});
    const QList<HarpCell> cells = targetCells(m_state->diagram());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        targets.items.append({int(i + 1), cellTitle(names, cells[i])});
        // The target is found again by hole and row. If the current diagram has no such cell, the
        // value keeps its default.
        if (target && cells[i].hole == target->cell.hole && cells[i].row == target->cell.row) {
            targets.value = int(i + 1);
        }
    }
    m_targets->setModel(targets);

    DropdownModel drills;
    drills.label = text(QT_TRANSLATE_NOOP("Reedwise", "Drill"));
    drills.items.append({0, text(QT_TRANSLATE_NOOP("Reedwise", "No drill"))});
    const QList<Drill>& shipped = shippedDrills();
    for (qsizetype i = 0; i < shipped.size(); ++i) {
        drills.items.append({int(i + 1), uiText(m_state->language().locale(), shipped[i].name)});
        // Only an unfinished drill is shown as selected; once it is finished the value keeps its
        // default, and the hint below likewise turns to the plain target text.
        if (m_session && m_session->drill() && !m_session->drill()->finished() &&
            m_session->drill()->drill().id == shipped[i].id) {
            drills.value = int(i + 1);
        }
    }
    m_drills->setModel(drills);

    QString hint;
    // Three cases: no target, a running drill, a target on its own. The later two may use
    // m_session unchecked, because a target can only have come from a session.
    if (!target) {
        hint = text(QT_TRANSLATE_NOOP("Reedwise", "Choose a note to practise from the list, from a "
                                                  "cell's menu, or with T on a focused cell."));
    } else if (m_session->drill() && !m_session->drill()->finished()) {
        // The index counts from 0, so index 2 in a drill of 10 steps reads as target 3 of 10.
        // Chained arg calls fill the lowest remaining placeholder, so their order has to match the
        // numbering.
        hint =
            uiText(m_state->language().locale(),
                   QT_TRANSLATE_NOOP("Reedwise", "Target %1 of %2: hold it for %3."))
                .arg(m_session->drill()->index() + 1)
                .arg(m_session->drill()->drill().steps.size())
                .arg(formatSeconds(m_state->language().locale(), m_session->drill()->drill().hold));
    } else {
        hint = uiText(m_state->language().locale(),
                      QT_TRANSLATE_NOOP("Reedwise", "Target: %1. Play and hold it."))
                   .arg(cellTitle(names, target->cell));
    }
    m_hint->setText(hint);
    // Hides the plots, the score and the buttons at once when there is no target, leaving the
    // lists and the hint.
    m_practice->setVisible(target.has_value());

    // The text names what the next click does, not the present state.
    m_pause->setText(m_trace->frozen() ? text(QT_TRANSLATE_NOOP("Reedwise", "Resume trace"))
                                       : text(QT_TRANSLATE_NOOP("Reedwise", "Pause trace")));
    m_save->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Save trace…")));
    m_play->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Play target")));
    m_progress->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Progress…")));
    m_clear->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Clear target")));
    m_ladder->setAccessibleName(text(QT_TRANSLATE_NOOP("Reedwise", "Bend ladder")));
    m_trace->setAccessibleName(text(QT_TRANSLATE_NOOP("Reedwise", "Pitch trace")));
    m_trace->setAccessibleDescription(
        text(QT_TRANSLATE_NOOP("Reedwise", "Space pauses and resumes the trace.")));
    // The last attempt's score survives a rebuild and is cleared only when the session has none.
    if (!m_session || !m_session->lastScore()) {
        m_score->clear();
    }
    // The ladder's note names and its spoken description depend on the language and note naming,
    // so they are renewed here too, not just on new readings.
    showReading();
}

// Copies the session's current reading into the two plots. It runs on each change the session
// reports, so the work here should stay small; without a session or state the plots keep what they
// showed.
void TrainerPanel::showReading() {
    if (!m_session || !m_state) {
        return;
    }
    BendLadderView::Input ladder;
    const DiagramInput& names = m_state->model().diagram;
    for (const HarpCell& step : m_session->ladder().steps()) {
        ladder.names.append(step.pitch.nameWithOctave(names.name(step.pitch)));
    }
    // The target and the position are passed on as optionals; when empty, the ladder draws no
    // outline or no dot.
    ladder.target = m_session->targetStep();
    ladder.reached = m_session->reachedSteps();
    ladder.position = m_session->ladderPosition();
    // Its steps in words; set only on a change, since Qt announces every set text.
    QStringList reached;
    for (qsizetype i = 0; i < ladder.names.size(); ++i) {
        // value() yields false past the end of the list, so a reached list shorter than the ladder
        // is fine.
        if (ladder.reached.value(i)) {
            reached.append(ladder.names[i]);
        }
    }
    const QLocale locale = m_state->language().locale();
    //: the ladder's notes from low to high, the target, the notes reached in this attempt
    const QString description =
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Notes %1; target %2; reached: %3."))
            .arg(ladder.names.join(QStringLiteral(", ")),
                 ladder.target ? ladder.names.value(*ladder.target) : QString(),
                 reached.isEmpty() ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "none"))
                                   : reached.join(QStringLiteral(", ")));
    if (m_ladder->accessibleDescription() != description) {
        m_ladder->setAccessibleDescription(description);
    }
    // The ladder is moved away here, so the description above has to be built first.
    m_ladder->setInput(std::move(ladder));
    // Passed on even while the trace is paused; the view itself decides to ignore it.
    m_trace->setTrace(m_session->trace(), m_session->now());
}

// Receives just the score, since the connection in follow drops the cell. The label and its
// accessible name share one summary, so the seen and the spoken text agree.
void TrainerPanel::attemptEnded(const AttemptScore& score) {
    if (!m_state) {
        return;
    }
    const QString summary = attemptSummary(m_state->language().locale(), score);
    m_score->setText(summary);
    // Set as its name, which a screen reader announces as the attempt ends.
    m_score->setAccessibleName(summary);
    QAccessibleEvent event(m_score, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TrainerPanel::saveTrace() {
    const QString png = text(QT_TRANSLATE_NOOP("Reedwise", "PNG image (*.png)"));
    const QString svg = text(QT_TRANSLATE_NOOP("Reedwise", "SVG image (*.svg)"));
    QString chosen = png;
    const QString path = QFileDialog::getSaveFileName(
        this, text(QT_TRANSLATE_NOOP("Reedwise", "Save trace")), QStringLiteral("pitch-trace.png"),
        png + QStringLiteral(";;") + svg, &chosen);
    // An empty path means the dialog was cancelled, which is no failure and gets no message.
    if (path.isEmpty()) {
        return;
    }
    // The session can go on while the file dialog is open, so the file shows the trace as it is at
    // this moment; pausing first keeps a chosen stretch. The state is needed only for the failure
    // message, so saving is tried without it too.
    if (!m_trace->save(path) && m_state) {
        m_state->notify(text(QT_TRANSLATE_NOOP("Reedwise", "Could not save the trace.")));
    }
}

void TrainerPanel::showProgress() {
    // The history belongs to one target, so without one there is nothing to open.
    if (!m_state || !m_session || !m_session->target()) {
        return;
    }
    PracticeLog& log = m_state->practiceLog();
    const HarpCell cell = m_session->target()->cell;
    // The history is asked for by cell and tuning together, so holds made on another tuning are
    // not mixed in.
    const QString tuning = m_state->diagram().tuning().id();
    const QLocale locale = m_state->language().locale();

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("trainer-progress-dialog"));
    // open() returns while the dialog is still showing, so it lives on the heap and deletes itself
    // on closing, along with its children.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Progress: %1"))
                               .arg(cellTitle(m_state->model().diagram, cell)));
    auto* column = new QVBoxLayout(dialog);
    auto* plot = new ProgressPlot(dialog);
    plot->setAccessibleName(text(QT_TRANSLATE_NOOP("Reedwise", "Best and median hold per day")));
    auto* listing = new QLabel(dialog);
    listing->setObjectName(QStringLiteral("trainer-progress-days"));
    listing->setWordWrap(true);
    listing->setFocusPolicy(Qt::TabFocus);
    // With no log to read, the label carries the translated error and the plot, given no days,
    // shows bare axes.
    if (!log.available()) {
        listing->setText(uiText(locale, log.error()));
    } else {
        const QList<DailyProgress> days = log.progress(cell.id(), tuning);
        plot->setDays(days);
        QStringList lines;
        // Repeats the plot as text, one line per day, so the numbers can be read exactly and by a
        // screen reader.
        for (const DailyProgress& day : days) {
            //: a day, its best hold, its median hold, the number of attempts
            lines.append(
                uiText(locale,
                       QT_TRANSLATE_NOOP("Reedwise", "%1: best %2, median %3, attempts: %4"))
                    .arg(locale.toString(day.day, QLocale::ShortFormat),
                         formatSeconds(locale, day.bestHold), formatSeconds(locale, day.medianHold))
                    .arg(day.attempts));
        }
        listing->setText(lines.isEmpty() ? text(QT_TRANSLATE_NOOP("Reedwise", "No attempts yet."))
                                         : lines.join(QLatin1Char('\n')));
    }
    // Set after both branches, so it matches the final text, be that an error, the empty notice or
    // the days.
    listing->setAccessibleName(listing->text());
    column->addWidget(plot, 1);
    column->addWidget(listing);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* exportButton = new PanelButton(QStringLiteral("trainer-export-csv"),
                                         text(QT_TRANSLATE_NOOP("Reedwise", "Export CSV…")));
    // Without a readable log there is nothing to export; the button stays visible but cannot be
    // pressed.
    exportButton->setEnabled(log.available());
    auto* close = new PanelButton(QStringLiteral("trainer-progress-close"),
                                  text(QT_TRANSLATE_NOOP("Reedwise", "Close")));
    // An action button does not close the box, so the dialog remains open after an export. Adding
    // the buttons also gives them their parent, which they were created without.
    buttons->addButton(exportButton, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // A guarded copy for the lambda: it turns null if the state is destroyed while the dialog is
    // open.
    QPointer<ReedwiseScreenState> state = m_state;
    // The dialog is the connection's context, so the lambda cannot run after it is gone. It
    // captures by value, since this method's locals have ended by the time of a click. The panel
    // is the dialog's parent and outlives it.
    connect(exportButton, &QPushButton::clicked, dialog, [dialog, state, this] {
        if (!state) {
            return;
        }
        const QString path = QFileDialog::getSaveFileName(
            dialog, text(QT_TRANSLATE_NOOP("Reedwise", "Export practice history")),
            QStringLiteral("practice.csv"),
            text(QT_TRANSLATE_NOOP("Reedwise", "CSV file (*.csv)")));
        if (path.isEmpty()) {
            return;
        }
        // As with the saved trace, the chosen file is replaced only by commit. The conditions stop
        // at the first failure, so a half-written export is not committed and an earlier file of
        // that name stays as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !state->practiceLog().exportCsv(file) ||
            !file.commit()) {
            state->notify(text(QT_TRANSLATE_NOOP("Reedwise", "Could not export the history.")));
        }
    });
    dialog->resize(480, 360);
    // Shows the dialog as modal to its window and returns at once, so readings keep arriving
    // meanwhile; the listed days were read beforehand and do not change.
    dialog->open();
}

} // namespace reedwise
