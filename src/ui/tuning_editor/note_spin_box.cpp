#include "ui/tuning_editor/note_spin_box.h"

#include "music/errors.h"
#include "music/theory.h"
#include "music/tuning_file.h"

#include <QRegularExpression>

namespace reedwise {

namespace {

std::optional<int> parsed(const QString& text) {
    try {
        const int midi = Pitch::parse(text.trimmed()).midi();
        if (midi >= lowestTuningReed && midi <= highestTuningReed) {
            return midi;
        }
    } catch (const FormatError&) {
    }
    return std::nullopt;
}

} // namespace

NoteSpinBox::NoteSpinBox(QWidget* parent)
    : QSpinBox(parent) {
    setRange(lowestTuningReed, highestTuningReed);
    // Up and Down step a semitone; a typed name is taken when it is whole.
    setSingleStep(1);
    setAccelerated(true);
    setKeyboardTracking(false);
}

QString NoteSpinBox::textFromValue(int value) const {
    const Pitch pitch(value);
    return pitch.nameWithOctave(pitch.name(true));
}

int NoteSpinBox::valueFromText(const QString& text) const {
    return parsed(text).value_or(value());
}

QValidator::State NoteSpinBox::validate(QString& input, int&) const {
    if (parsed(input)) {
        return QValidator::Acceptable;
    }
    // A name on its way: a letter, accidentals, an octave still being typed.
    static const QRegularExpression partial(QStringLiteral("^\\s*([A-G]([#b]{0,2})-?[0-9]*)?$"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

} // namespace reedwise
