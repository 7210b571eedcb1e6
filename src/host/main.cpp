#include "audio/temporary_folders.h"
#include "host/main_window.h"
#include "host/termination_signals.h"
#include "platform/qt_settings_file.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REEDWISE_VERSION));
    // Closing the only window quits.
    QApplication::setQuitOnLastWindowClosed(true);

    // What a killed run left behind: its temporary folders, a lock and half-written copies
    // of the settings file, or a damaged settings file.
    reedwise::TemporaryFolders::removeAbandoned(QDir::tempPath());
    reedwise::QtSettingsFile(QSettings().fileName()).prepare();

    reedwise::TerminationSignals termination;
    reedwise::MainWindow window;
    window.show();
    return QApplication::exec();
}
