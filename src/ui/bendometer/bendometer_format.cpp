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
    return QString::number(*frequency, 'f', 1) + QLatin1Char(' ') +
           uiText(context, QStringLiteral("Гц")) + QStringLiteral(" · ") + signedNumber(*cents, 1) +
           QLatin1Char(' ') + uiText(context, QStringLiteral("ц"));
}

QString a4ButtonLabel(const QLocale& context, double a4Frequency) {
    return uiText(context, QStringLiteral("A4 (ля) · ")) + formatFrequency(context, a4Frequency) +
           QLatin1Char(' ') + uiText(context, QStringLiteral("Гц"));
}

QString pitchStatusWord(const QLocale& context, std::optional<double> cents, bool referencePlaying,
                        bool noteOnDiagram) {
    if (!cents) {
        return referencePlaying ? uiText(context, QStringLiteral("Эталон звучит")) : QString();
    }
    if (!noteOnDiagram) {
        return uiText(context, QStringLiteral("Ноты нет на схеме"));
    }
    if (*cents >= -5 && *cents <= 5) {
        return uiText(context, QStringLiteral("Точно"));
    }
    return *cents > 5 ? uiText(context, QStringLiteral("Выше"))
                      : uiText(context, QStringLiteral("Ниже"));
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
