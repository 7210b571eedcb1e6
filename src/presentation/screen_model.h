#pragma once

#include "bendometer/pitch_detection.h"
#include "music/theory.h"
#include "presentation/bendometer_panel_input.h"
#include "presentation/diagram_input.h"
#include "presentation/piano_input.h"
#include "presentation/scale_panel_input.h"
#include "presentation/scale_playback.h"
#include "settings/app_settings.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace reedwise {

// What the meter tells the screen.
struct MeterState {
    std::optional<DetectedPitch> reading;
    bool referencePlaying = false;
    double a4Frequency = 440.0;
    // The meter's message in Russian; empty when there is none.
    QString error;

    bool operator==(const MeterState&) const = default;
};

// Everything the screen's panels are derived from, as the controller holds it.
struct ScreenSources {
    ScreenSources(const AppSettings& settings, const QList<ScaleTone>& tones,
                  const QList<ScaleTone>& scaleNotes, const std::optional<HarpDiagram>& diagram)
        : settings(settings)
        , tones(tones)
        , scaleNotes(scaleNotes)
        , diagram(diagram) {}

    const AppSettings& settings;
    const QList<ScaleTone>& tones;
    const QList<ScaleTone>& scaleNotes;
    // None before the music is first computed.
    const std::optional<HarpDiagram>& diagram;
    bool bendometerOpen = false;
    std::optional<int> soundingMidi;
    // The one cell that sounds it, while a tab plays; none lights every cell of the note.
    std::optional<QString> soundingCell;
    std::optional<ScalePlaybackDirection> scaleDirection;
    // None before the meter exists.
    std::optional<MeterState> meter;
    // The bend trainer's target cell; shown only while the Bendometer is open.
    std::optional<HarpCell> target;
    double textScale = 1.0;
    // The window's height without the system insets.
    double usableHeight = 0;
    QLocale locale;
};

// The inputs of the screen's panels, built together so that they agree.
struct ScreenModel {
    DiagramInput diagram;
    ScalePanelInput scale;
    PianoInput piano;
    BendometerPanelInput bendometer;
};

ScreenModel screenModel(const ScreenSources& sources);

// The model after a notification of the meter: only the meter's panel and the lit cell, card
// and key change. sources must be those the model was built from, with the new meter.
void updateMeter(ScreenModel& model, const ScreenSources& sources);

} // namespace reedwise
