#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace reedwise {

class HarpTuning;
class ReedwiseScreenState;
class TuningEditorDialog;

// "Edit tuning…" (Ctrl+E) and "New tuning…" open the tuning editor: on the user's own tuning
// to change it, on a built-in one to make a copy, or on a fresh Richter. Once it closes, the
// tunings folder is read again, the saved tuning is selected and the focus goes back to the
// control that had it. The actions go on the window and on the diagram's context menu; the
// tuning dropdown's "Edit…" and "New…" call edit and create.
class TuningActions : public QObject {
    Q_OBJECT
public:
    // Runs the dialog; the standard one is modal (exec). Tests drive it instead.
    using Runner = std::function<void(TuningEditorDialog&)>;

    TuningActions(QWidget* host, ReedwiseScreenState& state);

    QList<QAction*> actions() const { return {m_edit, m_create}; }
    void refreshTexts();
    void setRunner(Runner runner) { m_run = std::move(runner); }

    void edit();
    void create();

private:
    void open(const HarpTuning& start, const QString& file);

    QPointer<QWidget> m_host;
    ReedwiseScreenState& m_state;
    Runner m_run;
    QAction* m_edit;
    QAction* m_create;
};

} // namespace reedwise
