#pragma once

#include "music/theory.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

namespace reedwise {

struct DiagramInput;

enum class ScalePlaybackDirection { ascending, descending };

// One beat of the scale playback: 60000 / tempo ms, halves rounded away from zero.
std::chrono::milliseconds scaleBeat(int tempo);

// The lowest visible tonic of the diagram; without one, the melody key from middle C up.
Pitch scalePlaybackRoot(const DiagramInput& view);

// The pitch of a scale note counted from root; none outside MIDI 0..127.
std::optional<Pitch> scaleNotePitch(Pitch root, const ScaleTone& tone);

// The playback's pitches: tonic to octave ascending, octave to tonic descending. Notes that
// fall outside MIDI 0..127 are left out.
QList<Pitch> scalePlaybackPitches(Pitch root, const QList<ScaleTone>& notes,
                                  ScalePlaybackDirection direction);

// The card labels: degree labels ("♭3", "8") with numbers on, else the note names.
QStringList scaleCardLabels(const QList<ScaleTone>& notes, bool numbers);

} // namespace reedwise
