#include "presentation/trainer_texts.h"

#include "l10n/app_strings.h"

namespace reedwise {

QString formatSeconds(const QLocale& context, std::chrono::milliseconds time) {
    //: a duration in seconds
    return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "%1 s"))
        .arg(QString::number(double(time.count()) / 1000.0, 'f', 2));
}

QString attemptSummary(const QLocale& context, const AttemptScore& score) {
    if (!score.timeToReach) {
        return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Target not reached."));
    }
    const QString reach = formatSeconds(context, *score.timeToReach);
    if (!score.meanCents || !score.spreadCents) {
        return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Reached in %1, not held."))
            .arg(reach);
    }
    const auto cents = [](double value) {
        return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 1);
    };
    //: time to reach, time held, longest run, mean deviation, its spread
    return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Reached in %1, held %2, longest run "
                                                         "%3, mean %4 ct, spread %5 ct."))
        .arg(reach, formatSeconds(context, score.held), formatSeconds(context, score.longestRun),
             cents(*score.meanCents), QString::number(*score.spreadCents, 'f', 1));
}

} // namespace reedwise
