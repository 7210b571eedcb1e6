#pragma once

#include "bendometer/pitch_detection.h"
#include "music/theory.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace reedwise {

// What the Bendometer panel shows, copied from the controller and its meter on every
// notification of the meter.
struct BendometerPanelInput {
    std::optional<DetectedPitch> reading;
    // The meter's nearest note spelled for the current scale, with its octave; empty without one.
    QString noteName;
    bool noteOnDiagram = false;
    bool referencePlaying = false;
    double a4Frequency = 440.0;
    // The meter's message in Russian; empty when there is none.
    QString error;
    double textScale = 1.0;
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    // The practice target: the deviation is then measured from it, on a scale of one
    // semitone either side, while the heard note keeps its name.
    std::optional<Pitch> target;

    // From the target when one is set, else from the nearest note.
    std::optional<double> cents() const;
    std::optional<double> percent() const;
    // The text scale clamped to 1…3 (1 for a value that is no number).
    double clampedTextScale() const;
    // The cents at either end of the accuracy scale.
    double scaleRange() const { return target ? 100 : 50; }

    bool operator==(const BendometerPanelInput&) const = default;
};

// The panel's two buttons.
struct BendometerPanelActions {
    std::function<void()> calibrate;
    std::function<void()> editA4;
};

} // namespace reedwise
