#include "host/main_window.h"
#include "host/termination_signals.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REEDWISE_VERSION));
    // Closing the only window quits.
    QApplication::setQuitOnLastWindowClosed(true);

    reedwise::TerminationSignals termination;
    reedwise::MainWindow window;
    window.show();
    return QApplication::exec();
}
