#include "ui/bendometer/bendometer_format.h"

#include "bendometer/pitch_detection.h"
#include "l10n/app_strings.h"

namespace reedwise {

namespace {

QString signedNumber(double value, int decimals) {
    const QString digits = QString::number(value, 'f', decimals);
    return value >= 0 ? QStringLiteral("+") + digits : digits;
}

} // namespace

QString formatFrequency(const QLocale& context, double value) {
    // The language's decimal separator, without digit groups: "4000,00" in Russian.
    QLocale locale = context;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

QString formatPercent(std::optional<double> percent) {
    if (!percent) {
        return QStringLiteral("— %");
    }
    return signedNumber(*percent, 2) + QStringLiteral(" %");
}

QString formatDetail(const QLocale& context, std::optional<double> frequency,
                     std::optional<double> cents) {
    if (!frequency || !cents) {
        return {};
    }
    //: frequency in hertz, deviation in cents
    return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "%1 Hz · %2 ct"))
        .arg(QString::number(*frequency, 'f', 1), signedNumber(*cents, 1));
}

QString a4ButtonLabel(const QLocale& context, double a4Frequency) {
    //: the reference frequency in hertz
    return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "A4 · %1 Hz"))
        .arg(formatFrequency(context, a4Frequency));
}

QString pitchStatusWord(const QLocale& context, std::optional<double> cents, bool referencePlaying,
                        bool noteOnDiagram) {
    if (!cents) {
        return referencePlaying
                   ? uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Reference playing"))
                   : QString();
    }
    if (!noteOnDiagram) {
        return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Note outside diagram"));
    }
    if (*cents >= -5 && *cents <= 5) {
        return uiText(context, QT_TRANSLATE_NOOP("Reedwise", "In tune"));
    }
    return *cents > 5 ? uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Sharp"))
                      : uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Flat"));
}

std::optional<double> parseA4Candidate(const QString& text) {
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The C locale reads ASCII digits only: full-width digits and group separators are no number.
    const double value = QLocale::c().toDouble(normalized, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

bool isValidA4Candidate(std::optional<double> candidate) {
    return candidate && isDetectableFrequency(*candidate);
}

} // namespace reedwise
