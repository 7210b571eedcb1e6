#pragma once

#include "presentation/tab_sheet_input.h"

#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace reedwise {

class LabelledDropdown;
class ReedwiseScreenState;

// What the tab sheet's controls do; empty members do nothing.
struct TabSheetActions {
    // The notes and the ids of their cells; empty lists stop a playback.
    std::function<void(const QList<Pitch>&, const QStringList&)> togglePlayback;
    // The text as edited, to be kept across restarts.
    std::function<void(const QString&)> keep;
    // The selection of a re-tab, its tab the kept text.
    std::function<void(const AppSettings&)> retab;
};

// The tab sheet: a window with the tab's text (errors underlined), the list of its errors, its
// notes under its tokens, play and stop at the stored tempo, copy, and the re-tab controls
// (position, harp key, tuning, register, what to keep). Passive: it shows a TabSheetInput.
class TabSheet : public QWidget {
    Q_OBJECT
public:
    // Follows the controller: new input on every changed(), controls call its operations.
    TabSheet(ReedwiseScreenState& state, QWidget* parent = nullptr);
    TabSheet(TabSheetInput input, TabSheetActions actions, QWidget* parent = nullptr);

    void setInput(const TabSheetInput& input);
    // Print and export of the chart, with this tab under it: two buttons beside Copy, and
    // their shortcuts in this window too.
    void setChartActions(QAction* print, QAction* exportChart);
    const TabSheetInput& input() const { return m_input; }
    const TabSheetView& view() const { return m_view; }

    QPlainTextEdit* editor() const { return m_editor; }
    QPlainTextEdit* notesView() const { return m_notes; }
    QListWidget* errorList() const { return m_errors; }
    QLabel* status() const { return m_status; }
    QPushButton* playButton() const { return m_play; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* retabButton() const { return m_retab; }
    LabelledDropdown* positionBox() const { return m_position; }
    LabelledDropdown* harpKeyBox() const { return m_harpKey; }
    LabelledDropdown* tuningBox() const { return m_tuning; }
    LabelledDropdown* registerBox() const { return m_register; }
    LabelledDropdown* keepBox() const { return m_keep; }

private:
    void refreshTexts();
    // The target fields start at the selection the tab is read on.
    void resetTargets();
    void refreshTargets();
    // Reads the text anew: errors, underlines, notes, status.
    void reread();
    void showError(int index);
    void retab();

    TabSheetInput m_input;
    TabSheetActions m_actions;
    TabSheetView m_view;
    QString m_announced;
    QPlainTextEdit* m_editor;
    QLabel* m_status;
    QListWidget* m_errors;
    QPlainTextEdit* m_notes;
    QPushButton* m_play;
    QPushButton* m_copy;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    QHBoxLayout* m_buttons;
    LabelledDropdown* m_position;
    LabelledDropdown* m_harpKey;
    LabelledDropdown* m_tuning;
    LabelledDropdown* m_register;
    LabelledDropdown* m_keep;
    QPushButton* m_retab;
    // The chosen target: position 1..12, harp key, tuning index, register index, and 0 to
    // keep the degrees or 1 to keep the notes.
    int m_toPosition = 1;
    int m_toHarpKey = 0;
    int m_toTuning = 0;
    int m_toRegister = 1;
    int m_toKeep = 0;
};

} // namespace reedwise
