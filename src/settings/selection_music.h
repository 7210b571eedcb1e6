#pragma once

#include "music/theory.h"
#include "settings/app_settings.h"

#include <QList>

namespace reedwise {

// The music a selection shows: the scale's tones in the melody key, the same with the octave
// tonic (degree 8) added, and the harp diagram. The screen and the printed chart compute it
// here, so they never disagree.
struct SelectionMusic {
    QList<ScaleTone> tones;
    QList<ScaleTone> scaleNotes;
    HarpDiagram diagram;
};

SelectionMusic selectionMusic(const AppSettings& settings);

} // namespace reedwise
