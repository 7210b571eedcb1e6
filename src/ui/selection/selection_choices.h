#pragma once

#include "music/theory.h"
#include "settings/app_settings.h"
#include "ui/kit/labelled_dropdown.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace reedwise {

// The item lists of the selection controls and what a choice makes of the settings. Rebuilt
// on every build from the settings and the interface language.

// A dropdown's items with the texts its closed field shows, one per item.
struct DropdownChoices {
    QList<DropdownItem> items;
    QStringList selectedLabels;
};

// The first tuning on top, the others by their translated names, ordinal in UTF-16 code
// units; values are indices into harpTunings(). The user's own tunings follow in a group of
// their own after a divider, by name, valued as AppSettings counts them (after the built-in).
DropdownChoices tuningChoices(const QLocale& locale, const QList<HarpTuning>& customTunings = {});

// The smaller of 360 × textScale and the window width − 16.
int tuningMenuWidth(double textScale, int windowWidth);

// Positions 1..12, each with the melody key it gives on a harp in harpKey: "2 (G)". The
// closed field shows the number alone.
DropdownChoices positionChoices(int harpKey);

// The modes in their fixed order, the two blues scales, then the rest, each group by the
// translated names; a divider below the last mode and below the last blues scale.
QList<DropdownItem> scaleItems(const QLocale& locale);

enum class SelectionField { harpKey, tuning, position, melodyKey, scale, slider };

// The settings after choosing value in field: the harp key keeps the position (the melody
// key moves), the position and the tonic keep the harp key.
AppSettings chosenSettings(const AppSettings& settings, SelectionField field, int value);

} // namespace reedwise
