#pragma once

#include "music/theory.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace reedwise {

// The value with exactly two decimals: 440,00 in Russian, 440.00 in English.
QString formatFrequency(const QLocale& context, double value);

// "+0.45 %", "-0.45 %", or "— %" without a value; a decimal point in both languages.
QString formatPercent(std::optional<double> percent);

// "440.3 Hz · +1.2 ct" in the interface language; empty without a reading.
QString formatDetail(const QLocale& context, std::optional<double> frequency,
                     std::optional<double> cents);

// "A4 · 442.00 Hz" in the interface language, with its decimal separator.
QString a4ButtonLabel(const QLocale& context, double a4Frequency);

// The status word of the deviation line; the first condition that holds wins.
QString pitchStatusWord(const QLocale& context, std::optional<double> cents, bool referencePlaying,
                        bool noteOnDiagram);

// The A4 editor's candidate for a text: trimmed, every comma read as a point, parsed as a
// number; none when the text is no number.
std::optional<double> parseA4Candidate(const QString& text);

// Whether the candidate may be saved: present, finite and within 45..4000 Hz.
bool isValidA4Candidate(std::optional<double> candidate);

} // namespace reedwise
