#include "host/chart_batch.h"

#include "host/command_line.h"
#include "host/register_generated_plugins.h"
#include "host/tab_command.h"
#include "l10n/app_strings.h"
#include "music/tuning_file.h"
#include "services/platform_services.h"
#include "settings/preference_settings_store.h"
#include "ui/chart/chart_command.h"
#include "ui/theme/poster_theme.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace reedwise {

namespace {

void printError(const QString& program, const QString& message) {
    std::fputs((program + QStringLiteral(": ") + message + u'\n').toLocal8Bit().constData(),
               stderr);
}

} // namespace

int runChartBatch(int argc, char* argv[]) {
    // Charts are drawn offscreen: a batch run needs no display, and opens no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    loadPosterFonts();
    const QStringList preferred = QLocale::system().uiLanguages();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();

    PlatformServices services;
    RegisterGeneratedPlugins(services);
    // The user's own tunings, so that --tuning takes their ids; a bad file is the screen's
    // business, not the chart's.
    const QList<HarpTuning> customTunings = loadTuningFolder(userTuningFolder()).tunings;
    AppSettings stored({.customTunings = customTunings});
    try {
        PreferenceSettingsStore store(services);
        stored = QCoro::waitFor(store.load(customTunings));
    } catch (const std::exception& error) {
        printError(program,
                   reedwise::uiText(resolveLocale(AppLanguage::system, preferred),
                                    QT_TRANSLATE_NOOP("Reedwise", "Stored settings are "
                                                                  "unavailable; the chart uses "
                                                                  "the defaults: %1"))
                       .arg(QString::fromLocal8Bit(error.what())));
    }

    QCommandLineParser parser;
    ChartOptions charts;
    TabOptions tabs;
    addCommandLineOptions(parser, charts, tabs, resolveLocale(stored.language(), preferred));
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(program, parser.errorText());
        return 1;
    }
    QString error;
    std::optional<ChartTab> tab;
    if (tabs.asked(parser)) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            printError(program, input.errorString());
            return 1;
        }
        tab = readTabText(parser, tabs, resolveLocale(stored.language(), preferred), input, &error);
        if (!tab) {
            printError(program, error);
            return 1;
        }
    }
    const std::optional<ChartRequest> request =
        chartRequestFrom(parser, charts, stored, preferred, &error, tab);
    if (!request) {
        printError(program, error);
        return 1;
    }
    if (!writeCharts(request->pages, request->path, request->format, request->locale, &error)) {
        printError(program, error);
        return 1;
    }
    return 0;
}

} // namespace reedwise
