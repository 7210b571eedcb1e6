#pragma once

#include "music/theory.h"
#include "music/tuning_file.h"

#include <QLocale>
#include <QString>

namespace reedwise {

// The label of a diagram row in the language of the locale: "Blow", "Blow −0.5 tones", …
QString rowLabel(const HarpRow& row, const QLocale& locale);
// A valved bend in a bend row: "Blow, valved bend −0.5 tones".
QString valvedBendLabel(const HarpRow& row, const QLocale& locale);
// A tuning's or a scale's name in the language of the locale. A tuning named like a scale
// (Dorian) keeps its name.
QString tuningName(const HarpTuning& tuning, const QLocale& locale);
QString scaleName(const ScaleDefinition& scale, const QLocale& locale);
// Why a tuning file was left out, naming the file and the field, in the locale's language.
QString tuningFileErrorText(const TuningFileError& error, const QLocale& locale);
// Why a shared setup was not applied, naming the file and the field.
QString setupFileErrorText(const TuningFileError& error, const QLocale& locale);

} // namespace reedwise
