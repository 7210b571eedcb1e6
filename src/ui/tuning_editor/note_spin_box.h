#pragma once

#include <QSpinBox>

namespace reedwise {

// One reed's note: typed as a scientific pitch name ("F#5", "Bb3") or stepped by semitones with
// the arrow keys, within the range a tuning file takes (C1..C8). The value is the MIDI number.
class NoteSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit NoteSpinBox(QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

} // namespace reedwise
