#include "host/command_line.h"

#include "host/tab_command.h"
#include "l10n/app_strings.h"
#include "ui/chart/chart_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace reedwise {

namespace {

// Options QGuiApplication and QApplication take out of argv themselves; they must not count as
// unknown here. Those with a value are listed first.
constexpr const char* qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",
    "display",  "qwindowgeometry",    "qwindowicon",   "qwindowtitle",
    "style",    "stylesheet",         "session",       "name",
    "title"};
constexpr const char* qtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

QString programName(const QStringList& arguments) {
    const QString name =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    return name.isEmpty() ? QStringLiteral("reedwise") : name;
}

} // namespace

void addCommandLineOptions(QCommandLineParser& parser, ChartOptions& charts, TabOptions& tabs,
                           const QLocale& locale) {
    // "-platform xcb" is one option, as QApplication reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(uiText(
        locale, QT_TRANSLATE_NOOP(
                    "Reedwise",
                    "Reedwise — diagrams, scales and a bend meter for the diatonic harmonica.")));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const char* name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    charts.addTo(parser, locale);
    tabs.addTo(parser, locale);
    parser.addPositionalArgument(
        QStringLiteral("setup"),
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise",
                                         "A shared setup (.reedwise.json) to open in the window: "
                                         "the program asks whether to apply it.")),
        QStringLiteral("[setup.reedwise.json]"));
}

CommandLineOptions parseCommandLine(const QStringList& arguments, const QLocale& locale) {
    QCommandLineParser parser;
    ChartOptions charts;
    TabOptions tabs;
    addCommandLineOptions(parser, charts, tabs, locale);
    const QString help = QStringLiteral("help");
    const QString version = QStringLiteral("version");

    CommandLineOptions options;
    const QString program = programName(arguments);
    const QString hint =
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Try '%1 --help' for more information."))
            .arg(program);
    if (!parser.parse(arguments)) {
        options.action = CommandLineOptions::Action::exit;
        options.exitCode = 1;
        options.error = program + QStringLiteral(": ") + parser.errorText() + u'\n' + hint + u'\n';
        return options;
    }
    // --help-all also lists Qt's own options on other systems; here it is the same help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.action = CommandLineOptions::Action::exit;
        options.output = parser.helpText();
        return options;
    }
    if (parser.isSet(version)) {
        options.action = CommandLineOptions::Action::exit;
        options.output = QCoreApplication::applicationName() + u' ' +
                         QCoreApplication::applicationVersion() + u'\n';
        return options;
    }
    const auto refuse = [&](const QString& message) {
        options.action = CommandLineOptions::Action::exit;
        options.exitCode = 1;
        options.error = program + QStringLiteral(": ") + message + u'\n' + hint + u'\n';
        return options;
    };
    const QString onlyWithExport =
        uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "--%1 works only together with --export."));
    if (parser.isSet(charts.exportFile)) {
        if (const QString given = tabs.firstSet(parser); !given.isEmpty()) {
            return refuse(
                uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "--%1 does not go with --export."))
                    .arg(given));
        }
        options.action = CommandLineOptions::Action::exportCharts;
    } else if (tabs.asked(parser)) {
        if (const QString given = TabOptions::firstChartOnly(parser, charts); !given.isEmpty()) {
            return refuse(onlyWithExport.arg(given));
        }
        options.action = CommandLineOptions::Action::convertTab;
    } else if (const QString given = charts.firstSet(parser); !given.isEmpty()) {
        return refuse(onlyWithExport.arg(given));
    }
    if (!tabs.asked(parser)) {
        if (const QString given = tabs.firstSet(parser); !given.isEmpty()) {
            return refuse(
                uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "--%1 works only with --tab."))
                    .arg(given));
        }
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        return options;
    }
    // The first is the setup file; an empty name or any further argument is not expected.
    const qsizetype unexpected = positional.constFirst().isEmpty() ? 0 : 1;
    if (positional.size() > unexpected) {
        return refuse(uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "unexpected argument '%1'."))
                          .arg(positional.at(unexpected)));
    }
    if (options.action == CommandLineOptions::Action::exportCharts) {
        return refuse(
            uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "'%1' opens only in the window; to export "
                                                         "its chart, give it as --setup %1."))
                .arg(positional.constFirst()));
    }
    if (options.action == CommandLineOptions::Action::convertTab) {
        return refuse(
            uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "'%1' opens only in the window; it does "
                                                         "not go with --tab or --tab-file."))
                .arg(positional.constFirst()));
    }
    options.setupFile = QDir::current().absoluteFilePath(positional.constFirst());
    return options;
}

QStringList commandLineArguments(int argc, char* argv[]) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

} // namespace reedwise
