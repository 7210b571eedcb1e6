#include "l10n/music_texts.h"

#include "l10n/app_strings.h"

namespace reedwise {

QString rowLabel(const HarpRow& row, const QLocale& locale) {
    switch (row.technique) {
    case Technique::blow:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Blow"));
    case Technique::draw:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Draw"));
    case Technique::blowBend:
    case Technique::drawBend: {
        // The depth in whole tones always has one decimal and a point: 0.5, 1.0, 1.5.
        const QString depth = QString::number(row.steps / 2.0, 'f', 1);
        return (row.technique == Technique::blowBend
                    ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Blow −%1 tones"))
                    : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Draw −%1 tones")))
            .arg(depth);
    }
    case Technique::overblow:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Overblow"));
    case Technique::overdraw:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Overdraw"));
    case Technique::sliderBlow:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Blow with slider"));
    case Technique::sliderDraw:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Draw with slider"));
    }
    return {};
}

QString tuningName(const HarpTuning& tuning, const QLocale& locale) {
    return uiText(locale, "Tunings", tuning.displayName());
}

QString scaleName(const ScaleDefinition& scale, const QLocale& locale) {
    return uiText(locale, scale.displayName);
}

} // namespace reedwise
