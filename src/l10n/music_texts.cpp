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

QString valvedBendLabel(const HarpRow& row, const QLocale& locale) {
    const QString depth = QString::number(row.steps / 2.0, 'f', 1);
    return (row.technique == Technique::blowBend
                ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Blow, valved bend −%1 tones"))
                : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Draw, valved bend −%1 tones")))
        .arg(depth);
}

QString tuningName(const HarpTuning& tuning, const QLocale& locale) {
    if (!tuning.names().isEmpty()) {
        // A tuning of the user's own: its name in this language, else the English one.
        const QString code = appLanguageName(languageOf(locale));
        return tuning.names().value(code, tuning.displayName());
    }
    return uiText(locale, "Tunings", tuning.displayName());
}

namespace {

// One pass over the placeholders, so that a file name holding "%1" stays as it is.
QString reasonText(const TuningFileError& error, const QLocale& locale) {
    const QString source = uiText(locale, error.reason);
    const QStringList& a = error.args;
    return a.size() >= 3   ? source.arg(a[0], a[1], a[2])
           : a.size() == 2 ? source.arg(a[0], a[1])
           : a.size() == 1 ? source.arg(a[0])
                           : source;
}

} // namespace

QString tuningFileErrorText(const TuningFileError& error, const QLocale& locale) {
    const QString reason = reasonText(error, locale);
    if (error.field.isEmpty()) {
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tuning file %1 left out: %2."))
            .arg(error.file, reason);
    }
    return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tuning file %1 left out: %2: %3."))
        .arg(error.file, error.field, reason);
}

QString setupFileErrorText(const TuningFileError& error, const QLocale& locale) {
    const QString reason = reasonText(error, locale);
    if (error.field.isEmpty()) {
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Setup file %1 not applied: %2."))
            .arg(error.file, reason);
    }
    return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Setup file %1 not applied: %2: %3."))
        .arg(error.file, error.field, reason);
}

QString scaleName(const ScaleDefinition& scale, const QLocale& locale) {
    return uiText(locale, scale.displayName);
}

} // namespace reedwise
