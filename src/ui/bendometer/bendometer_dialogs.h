#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QFutureWatcher>
#include <QLocale>
#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;

namespace reedwise {

class Bendometer;
class PanelButton;

// The A4 editor: one field holding the candidate, checked only when saving.
class A4EditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr char rangeMessage[] =
        QT_TRANSLATE_NOOP("Reedwise", "Enter a frequency from 45 to 4000 Hz");

    A4EditorDialog(QWidget* parent, const QLocale& context, double current);

    QLineEdit* field() const { return m_field; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    PanelButton* saveButton() const { return m_save; }
    PanelButton* cancelButton() const { return m_cancel; }
    std::optional<double> candidate() const { return m_candidate; }
    // The saved value; none unless the dialog was saved.
    std::optional<double> value() const { return m_value; }

    // Saves the candidate when it is valid, else shows the message and stays open.
    void save();

protected:
    // A text zoom while open: the title and the lines are sized again.
    void changeEvent(QEvent* event) override;

private:
    QLocale m_locale;
    QLabel* m_title = nullptr;
    QLineEdit* m_field;
    QLabel* m_message;
    PanelButton* m_cancel;
    PanelButton* m_save;
    std::optional<double> m_candidate;
    std::optional<double> m_value;
};

// The calibration dialog: follows the meter's text, asks it for a measured A4 when shown and
// ends the calibration however it closes.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr char instruction[] =
        QT_TRANSLATE_NOOP("Reedwise", "Play and hold a C note in any octave.");

    CalibrationDialog(QWidget* parent, const QLocale& context, Bendometer& meter);
    ~CalibrationDialog() override;

    // Starts the measurement (measureA4FromC); call once the dialog is shown.
    void startMeasuring();
    QLabel* textLabel() const { return m_text; }
    PanelButton* cancelButton() const { return m_cancel; }
    // The measured A4; none unless the measurement closed the dialog.
    std::optional<double> value() const { return m_value; }

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshText();
    void measured();
    void endCalibration();

    QLocale m_locale;
    QPointer<Bendometer> m_meter;
    QLabel* m_title = nullptr;
    QLabel* m_text;
    PanelButton* m_cancel;
    QFutureWatcher<std::optional<double>> m_watcher;
    std::optional<double> m_value;
    bool m_ended = false;
};

// A modal A4 editor; completes with the new A4 in Hz, or none when cancelled or dismissed.
QCoro::Task<std::optional<double>> showBendometerA4Editor(QWidget* parent, QLocale context,
                                                          double current);
// A modal calibration dialog; completes with the measured A4 in Hz, or none.
QCoro::Task<std::optional<double>> showBendometerCalibration(QWidget* parent, QLocale context,
                                                             Bendometer& meter);

} // namespace reedwise
