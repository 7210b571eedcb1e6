#include "presentation/piano_input.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"

#include <algorithm>

namespace reedwise {

bool PianoInput::operator==(const PianoInput& other) const {
    return highlightedMidi == other.highlightedMidi && highlightColor == other.highlightColor &&
           sameKeys(other);
}

bool PianoInput::sameKeys(const PianoInput& other) const {
    if (!(range == other.range) || locale != other.locale || textScale != other.textScale ||
        bool(nameOf) != bool(other.nameOf) || bool(degreeOf) != bool(other.degreeOf) ||
        bool(tabOf) != bool(other.tabOf)) {
        return false;
    }
    if (textSource && textSource == other.textSource) {
        return true;
    }
    // The texts come from functions: compare what they give for each key.
    for (int midi = std::max(0, range.low()); midi <= std::min(127, range.high()); ++midi) {
        const Pitch pitch(midi);
        if ((nameOf && nameOf(pitch) != other.nameOf(pitch)) ||
            (degreeOf && degreeOf(pitch) != other.degreeOf(pitch)) ||
            (tabOf && tabOf(pitch) != other.tabOf(pitch))) {
            return false;
        }
    }
    return true;
}

QList<PianoKeyLook> pianoKeyLooks(const PianoInput& input) {
    QList<PianoKeyLook> keys;
    const int low = input.range.low();
    const int high = input.range.high();
    if (high < low) {
        return keys;
    }
    keys.reserve(high - low + 1);
    for (int midi = low; midi <= high; ++midi) {
        if (midi < 0 || midi > 127) {
            continue; // no pitch there to name or play
        }
        keys.append(pianoKeyLook(input, midi));
    }
    return keys;
}

PianoKeyLook pianoKeyLook(const PianoInput& input, int midi) {
    const Pitch pitch(midi);
    PianoKeyLook key;
    key.midi = midi;
    key.black = !PianoRange::isWhite(midi);
    const QString name = input.nameOf ? input.nameOf(pitch) : pitch.name(false);
    const QString full = pitch.nameWithOctave(name);
    const QString degree = input.degreeOf ? input.degreeOf(pitch) : QString();
    if (!degree.isEmpty()) {
        key.label = degree;
        //: scale degree, note with octave
        key.accessibleLabel =
            uiText(input.locale, QT_TRANSLATE_NOOP("Reedwise", "Degree %1, %2")).arg(degree, full);
    } else {
        key.label = floorMod(midi, 12) == 0 ? full : name;
        key.accessibleLabel = full;
    }
    if (const QString tab = input.tabOf ? input.tabOf(pitch) : QString(); !tab.isEmpty()) {
        key.accessibleLabel += QStringLiteral(", ") + tab;
    }
    const bool lit = input.highlightedMidi == midi;
    if (lit) {
        key.fill = input.highlightColor.isValid() ? input.highlightColor
                                                  : QColor::fromRgba(palette::brickRed);
    } else {
        key.fill = QColor::fromRgba(key.black ? palette::ink : palette::white);
    }
    key.text = QColor::fromRgba(lit || key.black ? palette::white : palette::text);
    return key;
}

} // namespace reedwise
