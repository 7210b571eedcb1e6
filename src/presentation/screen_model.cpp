#include "presentation/screen_model.h"

#include "presentation/palette.h"
#include "presentation/tab_texts.h"

#include <algorithm>
#include <memory>

namespace reedwise {

namespace {

// The meter's nearest note and deviation, read only while the Bendometer is open.
void takeMeter(DiagramInput& input, const ScreenSources& sources) {
    input.meterMidi.reset();
    input.meterCents.reset();
    if (!sources.bendometerOpen || !sources.meter || !sources.meter->reading) {
        return;
    }
    const DetectedPitch& reading = *sources.meter->reading;
    input.meterMidi = reading.nearest().midi();
    input.meterCents = reading.centsFrom(reading.nearest());
}

void takeHighlight(ScalePanelInput& scale, PianoInput& piano, const DiagramInput& diagram,
                   bool bendometerOpen) {
    scale.highlightMidi = diagram.highlightMidi();
    piano.highlightedMidi = diagram.highlightMidi();
    piano.highlightColor =
        bendometerOpen ? diagram.bendColor() : QColor::fromRgba(palette::brickRed);
}

BendometerPanelInput bendometerInput(const ScreenSources& sources) {
    BendometerPanelInput input;
    input.textScale = sources.textScale;
    input.locale = sources.locale;
    if (!sources.meter) {
        return input;
    }
    const MeterState& meter = *sources.meter;
    input.reading = meter.reading;
    input.referencePlaying = meter.referencePlaying;
    input.a4Frequency = meter.a4Frequency;
    input.error = meter.error;
    if (sources.bendometerOpen && sources.target) {
        input.target = sources.target->pitch;
    }
    if (meter.reading) {
        const Pitch pitch = meter.reading->nearest();
        input.noteName = pitch.nameWithOctave(scalePitchName(pitch, sources.tones));
        // Cells of every row count, whatever the display switches hide.
        if (sources.diagram) {
            const QList<HarpCell> cells = sources.diagram->cells();
            input.noteOnDiagram =
                std::any_of(cells.begin(), cells.end(), [&](const HarpCell& cell) {
                    return cell.pitch.midi() == pitch.midi();
                });
        }
    }
    return input;
}

} // namespace

ScreenModel screenModel(const ScreenSources& sources) {
    ScreenModel model;
    DiagramInput& diagram = model.diagram;
    diagram.diagram = sources.diagram;
    diagram.tones = sources.tones;
    diagram.takeSettings(sources.settings);
    diagram.bendometerOpen = sources.bendometerOpen;
    diagram.soundingMidi = sources.soundingMidi;
    diagram.soundingCell = sources.soundingCell;
    takeMeter(diagram, sources);
    if (sources.bendometerOpen && sources.target) {
        diagram.targetCell = sources.target->id();
    }
    diagram.textScale = sources.textScale;
    diagram.usableHeight = sources.usableHeight;
    diagram.locale = sources.locale;

    ScalePanelInput& scale = model.scale;
    scale.scaleNotes = sources.scaleNotes;
    scale.root = scalePlaybackRoot(diagram);
    scale.numbers = sources.settings.numbers();
    const std::optional<TabHarp> harp =
        sources.settings.tabLabels() ? diagram.tabHarp() : std::nullopt;
    if (harp) {
        QList<std::optional<Pitch>> notes;
        for (const ScaleTone& tone : scale.scaleNotes) {
            notes.append(scaleNotePitch(scale.root, tone));
        }
        scale.tabs = tabLabelsFor(sources.locale, *harp, notes);
    }
    scale.scaleDirection = sources.scaleDirection;
    scale.textScale = sources.textScale;
    scale.locale = sources.locale;

    // The piano's names and degrees are the diagram's own; its range covers every cell,
    // whatever the display settings hide.
    PianoInput& piano = model.piano;
    struct PianoTexts {
        DiagramInput diagram;
        std::optional<TabHarp> harp;
    };
    const auto texts = std::make_shared<const PianoTexts>(PianoTexts{diagram, harp});
    const std::shared_ptr<const DiagramInput> names(texts, &texts->diagram);
    if (sources.diagram) {
        QList<Pitch> pitches;
        for (const HarpCell& cell : sources.diagram->cells()) {
            pitches.append(cell.pitch);
        }
        if (!pitches.isEmpty()) {
            piano.range = PianoRange::covering(pitches);
        }
    }
    piano.nameOf = [names](Pitch pitch) { return names->name(pitch); };
    if (sources.settings.numbers()) {
        piano.degreeOf = [names](Pitch pitch) { return names->degreeLabel(pitch); };
    }
    if (harp) {
        piano.tabOf = [texts](Pitch pitch) {
            const QList<HarpCell> cells = texts->harp->cellsFor(pitch);
            return cells.isEmpty() ? QString()
                                   : spokenTab(texts->diagram.locale, cells.constFirst());
        };
    }
    piano.textSource = texts;
    piano.locale = sources.locale;
    piano.textScale = sources.textScale;

    takeHighlight(scale, piano, diagram, sources.bendometerOpen);
    model.bendometer = bendometerInput(sources);
    return model;
}

void updateMeter(ScreenModel& model, const ScreenSources& sources) {
    takeMeter(model.diagram, sources);
    takeHighlight(model.scale, model.piano, model.diagram, sources.bendometerOpen);
    model.bendometer = bendometerInput(sources);
}

} // namespace reedwise
