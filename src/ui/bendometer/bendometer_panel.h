#pragma once

#include "presentation/bendometer_panel_input.h"

#include <QWidget>

class QLabel;

namespace reedwise {

class AccuracyScale;
class FittedLabel;
class PanelButton;
class ReedwiseScreenState;

// The Bendometer band: the indicator row (the heard note; the deviation line with its status
// word, the accuracy scale, its labels and the detail line), the A4 and calibration buttons and
// the microphone's error line. Passive: it shows a BendometerPanelInput and runs its actions.
class BendometerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowGap = 12;
    static constexpr int deviationGap = 9;
    static constexpr int errorGap = 8;

    // Follows the controller: a new input on every changed(), the buttons run
    // calibrateBendometer and editBendometerA4.
    explicit BendometerPanel(ReedwiseScreenState& state, QWidget* parent = nullptr);
    BendometerPanel(BendometerPanelInput input, BendometerPanelActions actions,
                    QWidget* parent = nullptr);
    ~BendometerPanel() override;

    void setInput(BendometerPanelInput input);
    const BendometerPanelInput& input() const { return m_input; }

    FittedLabel* noteLabel() const { return m_note; }
    FittedLabel* percentLabel() const { return m_percent; }
    FittedLabel* statusLabel() const { return m_status; }
    FittedLabel* detailLabel() const { return m_detail; }
    AccuracyScale* scale() const { return m_scale; }
    PanelButton* a4Button() const { return m_a4Button; }
    PanelButton* calibrateButton() const { return m_calibrateButton; }
    QLabel* errorLabel() const { return m_error; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Places every child for the width and answers the panel's height.
    int arrange(int width, bool apply) const;
    void refresh();
    // The parts a reading changes: the indicator row's texts and colours, and the needle.
    void showReading();
    void applyFonts();

    BendometerPanelInput m_input;
    BendometerPanelActions m_actions;
    FittedLabel* m_note;
    FittedLabel* m_percent;
    FittedLabel* m_status;
    AccuracyScale* m_scale;
    FittedLabel* m_scaleMinus;
    FittedLabel* m_scaleZero;
    FittedLabel* m_scalePlus;
    FittedLabel* m_detail;
    PanelButton* m_a4Button;
    PanelButton* m_calibrateButton;
    QLabel* m_error;
    double m_fontScale = 0;
};

// The controller's fields and its meter as the panel reads them: the note spelled for the
// current scale, and whether some cell of the current diagram gives it.
BendometerPanelInput bendometerPanelInputOf(const ReedwiseScreenState& state);

} // namespace reedwise
