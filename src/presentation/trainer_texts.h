#pragma once

#include "trainer/attempt_score.h"

#include <QLocale>
#include <QString>

#include <chrono>

namespace reedwise {

// "1.20 s": seconds with two decimals and a decimal point in both languages.
QString formatSeconds(const QLocale& context, std::chrono::milliseconds time);

// An attempt's scores as one sentence in the interface language, shown in the trainer and
// read to a screen reader when the attempt ends.
QString attemptSummary(const QLocale& context, const AttemptScore& score);

} // namespace reedwise
