#pragma once

#include "music/piano_range.h"
#include "presentation/diagram_input.h"
#include "settings/app_settings.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace reedwise {

// One printable position chart: the diagram as the screen shows it at rest (nothing sounding,
// the Bendometer closed), the scale strip, the legend and, on request, the piano keyboard.
struct ChartInput {
    DiagramInput diagram;
    QList<ScaleTone> scaleNotes;
    // "A harp · Richter · Position 2 · E · Minor blues" in the interface language
    QString header;
    std::optional<PianoRange> piano;
};

// The chart of a selection, its texts in the locale's language.
ChartInput chartInputFor(const AppSettings& settings, const QLocale& locale, bool piano);

// The header line of a selection; the register is named only when it is not the standard one.
QString chartHeader(const AppSettings& settings, const QLocale& locale);

// The closed tuning button's short form of a tuning name: "Solo (12)" for the solo tunings,
// else the name up to its first " ·".
QString tuningShortLabel(const HarpTuning& tuning);

} // namespace reedwise
