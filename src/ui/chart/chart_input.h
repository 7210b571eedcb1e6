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
    // A tab printed under the legend, each line of it followed by its notes; empty for none.
    QStringList tabLines;
};

// The chart of a selection, its texts in the locale's language; with withTab, the selection's
// kept tab under it when it reads without errors.
ChartInput chartInputFor(const AppSettings& settings, const QLocale& locale, bool piano,
                         bool withTab = false);

// The lines a chart prints for a tab read on the selection: each tab line, its notes under it.
QStringList chartTabLines(const AppSettings& settings, const QString& tab, const QLocale& locale);

// The header line of a selection; the register is named only when it is not the standard one.
QString chartHeader(const AppSettings& settings, const QLocale& locale);

// The closed tuning button's short form of a tuning name: "Solo (12)" for the solo tunings,
// else the name up to its first " ·".
QString tuningShortLabel(const HarpTuning& tuning);

} // namespace reedwise
