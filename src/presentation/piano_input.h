#pragma once

#include "music/piano_range.h"
#include "music/theory.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace reedwise {

// What the piano keyboard shows: the keys of a range, the lit key and its fill, and the texts
// of each key.
struct PianoInput {
    PianoRange range{60, 96};
    std::optional<int> highlightedMidi;
    QColor highlightColor;
    // The note name of a key, spelled for the scale.
    std::function<QString(Pitch)> nameOf;
    // The degree label of a key; empty while degree labels are off.
    std::function<QString(Pitch)> degreeOf;
    // The preferred tab of a key in words, added to its accessible label; empty for a key the
    // harp lacks, or none while tab labels are off.
    std::function<QString(Pitch)> tabOf;
    // What nameOf, degreeOf and tabOf read: inputs that share one give the same texts.
    std::shared_ptr<const void> textSource;
    // The interface language's locale, the context of the accessible labels.
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    double textScale = 1.0;

    // The same keys with the same texts and the same lit key.
    bool operator==(const PianoInput& other) const;
    // Equal but for the lit key and its fill.
    bool sameKeys(const PianoInput& other) const;
};

// What one key shows, derived from a PianoInput.
struct PianoKeyLook {
    int midi = 0;
    bool black = false;
    QString label;
    QString accessibleLabel;
    QColor fill;
    QColor text;
    bool operator==(const PianoKeyLook&) const = default;
};

// The keys of the input in ascending order.
QList<PianoKeyLook> pianoKeyLooks(const PianoInput& input);
// One key of the input; midi lies in 0..127.
PianoKeyLook pianoKeyLook(const PianoInput& input, int midi);

} // namespace reedwise
