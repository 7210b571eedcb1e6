#pragma once

#include "settings/app_settings.h"

#include <QLocale>
#include <QWidget>

#include <functional>

namespace reedwise {

class LabelledDropdown;
class ReedwiseScreenState;
class ToggleChip;
class TuningActions;

// What the selection controls read from the screen controller, copied on every rebuild.
struct SelectionInput {
    AppSettings settings;
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    double textScale = 1.0;
};

struct SelectionActions {
    // Every choice, also of the value already selected, hands over the new settings.
    std::function<void(const AppSettings&)> change;
};

SelectionInput selectionInputOf(const ReedwiseScreenState& state);

// The selection band: harp key, tuning and position; tonic and scale; the slider chip beside
// the scale panel. Three rows 8 apart, the controls of a row 8 apart; fixed widths follow the
// text scale. Every list is rebuilt from the input, so a new harp key relabels the positions
// and a new language re-sorts the tunings and scales.
class SelectionControls : public QWidget {
    Q_OBJECT
public:
    // Follows the controller; row 3 holds the controller's scale panel. With tuningActions,
    // the tuning menu ends in their "Edit…" and "New…".
    explicit SelectionControls(ReedwiseScreenState& state, QWidget* parent = nullptr);
    SelectionControls(ReedwiseScreenState& state, TuningActions* tuningActions,
                      QWidget* parent = nullptr);
    // Shows input; row 3 holds scalePanel (taken over; may be null).
    SelectionControls(SelectionInput input, SelectionActions actions, QWidget* scalePanel,
                      QWidget* parent = nullptr);

    void setInput(SelectionInput input);
    // "Edit…" and "New…" after the tunings in the tuning menu (absent until set).
    void setTuningCommands(std::function<void()> edit, std::function<void()> create);
    const SelectionInput& input() const { return m_input; }

    // The dropdown of a control key ("harp-key", "harp-tuning", "harp-position",
    // "melody-key", "melody-scale"), or null.
    LabelledDropdown* dropdown(const QString& key) const;
    ToggleChip* sliderChip() const { return m_slider; }
    QWidget* scalePanel() const { return m_scalePanel; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshTuningMenuWidth();
    void choose(int field, int value);
    int windowWidth() const;

    SelectionInput m_input;
    SelectionActions m_actions;
    std::function<void()> m_editTuning;
    std::function<void()> m_newTuning;
    LabelledDropdown* m_harpKey;
    LabelledDropdown* m_tuning;
    LabelledDropdown* m_position;
    LabelledDropdown* m_melodyKey;
    LabelledDropdown* m_scale;
    ToggleChip* m_slider;
    QWidget* m_scalePanel;
    QObject* m_watchedWindow = nullptr;
};

} // namespace reedwise
