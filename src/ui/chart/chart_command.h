#pragma once

#include "settings/app_settings.h"
#include "ui/chart/chart_export.h"

#include <QCommandLineOption>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace reedwise {

// The batch options that write position charts without a window:
// --export FILE [--setup FILE] [--harp-key A] [--tuning ID] [--tuning-file FILE]
// [--register low|standard|high]
// [--position N | --positions 1,2,3] [--tonic KEY] [--scale ID] [--slider] [--degrees |
// --tab-labels]
// [--no-bends] [--overbends] [--only-scale] [--piano] [--language ru|en]
struct ChartOptions {
    QCommandLineOption exportFile{QStringLiteral("export"), QString(), QStringLiteral("file")};
    QCommandLineOption harpKey{QStringLiteral("harp-key"), QString(), QStringLiteral("key")};
    QCommandLineOption setup{QStringLiteral("setup"), QString(), QStringLiteral("file")};
    QCommandLineOption tuning{QStringLiteral("tuning"), QString(), QStringLiteral("id")};
    QCommandLineOption tuningFile{QStringLiteral("tuning-file"), QString(), QStringLiteral("file")};
    QCommandLineOption harpRegister{QStringLiteral("register"), QString(),
                                    QStringLiteral("low|standard|high")};
    QCommandLineOption position{QStringLiteral("position"), QString(), QStringLiteral("n")};
    QCommandLineOption positions{QStringLiteral("positions"), QString(),
                                 QStringLiteral("n,n-m,...")};
    QCommandLineOption tonic{QStringLiteral("tonic"), QString(), QStringLiteral("key")};
    QCommandLineOption scale{QStringLiteral("scale"), QString(), QStringLiteral("id")};
    QCommandLineOption slider{QStringLiteral("slider")};
    QCommandLineOption degrees{QStringLiteral("degrees")};
    QCommandLineOption tabLabels{QStringLiteral("tab-labels")};
    QCommandLineOption noBends{QStringLiteral("no-bends")};
    QCommandLineOption overbends{QStringLiteral("overbends")};
    QCommandLineOption onlyScale{QStringLiteral("only-scale")};
    QCommandLineOption piano{QStringLiteral("piano")};
    QCommandLineOption language{QStringLiteral("language"), QString(), QStringLiteral("ru|en")};

    // Adds every option to the parser, with its help text in the locale's language.
    void addTo(QCommandLineParser& parser, const QLocale& locale);
    // The name of the first chart option other than --export that is set; empty for none.
    QString firstSet(const QCommandLineParser& parser) const;
};

// Values of the harp options, shared with the tab command. A key by its name, flat or sharp,
// in any letter case; a position 1..12.
std::optional<int> keyFromName(const QString& text);
std::optional<int> positionFromText(const QString& text);
QStringList tuningIds();
// The built-in ids, then the custom ones, as AppSettings counts them.
QStringList allTuningIds(const QList<HarpTuning>& customTunings);
QStringList keyList();
// The tuning of a --tuning-file, or the message naming the file and the field; a file with a
// built-in tuning's id is refused.
std::optional<HarpTuning> tuningFromFile(const QString& path, const QLocale& locale,
                                         QString* error);
// "Недопустимое значение --OPTION: «VALUE». Допустимые: ..." in the locale's language.
QString invalidOptionValue(const QLocale& locale, const QString& option, const QString& value,
                           const QStringList& valid);

// True when the arguments ask for charts, before any parsing: such a run needs no display.
bool asksForCharts(const QStringList& arguments);

// What a batch run writes.
struct ChartRequest {
    QString path;
    ChartFormat format = ChartFormat::pdf;
    QList<ChartPage> pages;
    QLocale locale;
};

// A tab printed under the charts, and the name its errors give it.
struct ChartTab {
    QString source;
    QString text;
};

// Reads the chart options over the stored settings: an option that is not given keeps the
// stored value, so a bare --export FILE writes what the screen shows. preferredLanguages are
// the system's, for a stored "system" language. On a bad value, error says what is wrong and
// what is valid, in the interface language. A tab is read on the first page's selection and
// printed under each page, re-tabbed to its position by degrees; its errors, one line each,
// refuse the request.
std::optional<ChartRequest> chartRequestFrom(const QCommandLineParser& parser,
                                             const ChartOptions& options, const AppSettings& stored,
                                             const QStringList& preferredLanguages, QString* error,
                                             const std::optional<ChartTab>& tab = std::nullopt);

} // namespace reedwise
