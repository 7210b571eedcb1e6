#include "host/application_icon.h"
#include "host/chart_batch.h"
#include "host/command_line.h"
#include "host/main_window.h"
#include "host/single_instance.h"
#include "host/tab_command.h"
#include "host/termination_signals.h"
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "platform/qt_settings_file.h"
#include "services/temporary_folders.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

#include <cstdio>

namespace {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REEDWISE_VERSION));
}

// Help, version and bad options: no display connection, no window, no guard.
int runWithoutWindow(int argc, char* argv[]) {
    // An application object only for the executable's name and Qt's translated texts.
    QCoreApplication app(argc, argv);
    const reedwise::InterfaceLanguage language;
    const reedwise::CommandLineOptions options =
        reedwise::parseCommandLine(QCoreApplication::arguments(), language.locale());
    std::fputs(options.output.toLocal8Bit().constData(), stdout);
    std::fputs(options.error.toLocal8Bit().constData(), stderr);
    return options.exitCode;
}

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char* argv[]) {
    setApplicationIdentity();
    const reedwise::CommandLineOptions parsed =
        reedwise::parseCommandLine(reedwise::commandLineArguments(argc, argv), QLocale::c());
    if (parsed.action == reedwise::CommandLineOptions::Action::exportCharts) {
        return reedwise::runChartBatch(argc, argv);
    }
    if (parsed.action == reedwise::CommandLineOptions::Action::convertTab) {
        return reedwise::runTabBatch(argc, argv);
    }
    if (!parsed.needsWindow()) {
        return runWithoutWindow(argc, argv);
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(REEDWISE_APP_ID));
    QApplication::setWindowIcon(reedwise::applicationIcon());
    // Closing the only window quits.
    QApplication::setQuitOnLastWindowClosed(true);

    reedwise::SingleInstance instance(reedwise::SingleInstance::runtimeDirectoryFromEnvironment(),
                                      QStringLiteral(REEDWISE_APP_ID));
    const QLocale systemLocale =
        reedwise::resolveLocale(reedwise::AppLanguage::system, QLocale::system().uiLanguages());
    // A running instance that confirms raises its window (and opens the setup file given to
    // this start); one that does not answer leaves this start unguarded with its own window.
    if (instance.role() == reedwise::SingleInstance::Role::secondary &&
        instance.activatePrimary(2000, parsed.setupFile)) {
        return 0;
    }
    if (instance.role() == reedwise::SingleInstance::Role::unguarded) {
        std::fputs(
            (reedwise::uiText(
                 systemLocale,
                 QT_TRANSLATE_NOOP("Reedwise",
                                   "Reedwise: running without the single-instance guard (%1)\n"))
                 .arg(instance.problem()))
                .toLocal8Bit()
                .constData(),
            stderr);
    }

    // What a killed run left behind: its temporary folders, a lock and half-written copies
    // of the settings file, or a damaged settings file.
    reedwise::TemporaryFolders::removeAbandoned(QDir::tempPath());
    reedwise::QtSettingsFile(QSettings().fileName()).prepare();
    // While one QSettings on the file lives, every other shares its parsed copy: a large file
    // is parsed once in the run instead of once for each reader.
    const QSettings sharedParse;

    reedwise::TerminationSignals termination;
    reedwise::MainWindow window;
    QObject::connect(&instance, &reedwise::SingleInstance::activationRequested, &window,
                     [&window] { bringToFront(window); });
    QObject::connect(&instance, &reedwise::SingleInstance::setupOpenRequested, &window,
                     &reedwise::MainWindow::openSetup);
    if (!parsed.setupFile.isEmpty()) {
        window.openSetup(parsed.setupFile);
    }
    window.show();
    const int code = QApplication::exec();
    window.finishSettingsWrites();
    return code;
}
