#pragma once

#include "music/theory.h"

#include <QLocale>
#include <QString>

namespace reedwise {

// The label of a diagram row in the language of the locale: "Blow", "Blow −0.5 tones", …
QString rowLabel(const HarpRow& row, const QLocale& locale);
// A tuning's or a scale's name in the language of the locale. A tuning named like a scale
// (Dorian) keeps its name.
QString tuningName(const HarpTuning& tuning, const QLocale& locale);
QString scaleName(const ScaleDefinition& scale, const QLocale& locale);

} // namespace reedwise
