#include "presentation/scale_playback.h"

#include "presentation/diagram_input.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace reedwise {

std::chrono::milliseconds scaleBeat(int tempo) {
    // std::round rounds halves away from zero.
    return std::chrono::milliseconds(std::lround(60000.0 / std::max(1, tempo)));
}

Pitch scalePlaybackRoot(const DiagramInput& view) {
    int lowest = INT_MAX;
    if (view.diagram) {
        for (const HarpCell& cell : view.diagram->cells()) {
            if (cell.scaleTone && cell.scaleTone->role() == TonalRole::tonic &&
                view.cellVisible(cell)) {
                lowest = std::min(lowest, cell.pitch.midi());
            }
        }
    }
    return Pitch(lowest == INT_MAX ? view.keys.melodyKey() + 60 : lowest);
}

std::optional<Pitch> scaleNotePitch(Pitch root, const ScaleTone& tone) {
    const int midi = root.midi() + tone.semitonesAboveTonic();
    if (midi < 0 || midi > 127) {
        return std::nullopt;
    }
    return Pitch(midi);
}

QList<Pitch> scalePlaybackPitches(Pitch root, const QList<ScaleTone>& notes,
                                  ScalePlaybackDirection direction) {
    QList<Pitch> pitches;
    for (const ScaleTone& tone : notes) {
        if (const std::optional<Pitch> pitch = scaleNotePitch(root, tone)) {
            pitches.append(*pitch);
        }
    }
    if (direction == ScalePlaybackDirection::descending) {
        std::reverse(pitches.begin(), pitches.end());
    }
    return pitches;
}

QStringList scaleCardLabels(const QList<ScaleTone>& notes, bool numbers) {
    QStringList labels;
    for (const ScaleTone& tone : notes) {
        labels.append(numbers ? tone.degree.label() : tone.name());
    }
    return labels;
}

} // namespace reedwise
