// Starts Reedwise as its host does, waits until the splash has gone and the main screen has
// been painted, then uses one feature for the first time in this process and prints
// "latency <ms>": print (the action to the print preview's first flushed frame), export (the
// action, with the file already chosen, to the PDF written) or bendometer (the app-bar button
// to the open panel's first flushed frame). Then it quits.
#include "host/main_window.h"
#include "ui/app/launch_splash.h"
#include "ui/chart/chart_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void report(qint64 nanoseconds) {
    std::printf("latency %.3f\n", double(nanoseconds) / 1e6);
    std::fflush(stdout);
}

// Reports once a widget that matches has been painted and its frame flushed.
class FirstPaint : public QObject {
public:
    using Match = std::function<bool(QWidget*)>;
    FirstPaint(Match match, std::function<void()> done)
        : m_match(std::move(match))
        , m_done(std::move(done)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            m_match(static_cast<QWidget*>(watched))) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, m_done);
        }
        return false;
    }

private:
    Match m_match;
    std::function<void()> m_done;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QTemporaryDir folder;
    reedwise::MainWindow window;
    auto* splash = window.findChild<reedwise::LaunchSplash*>();
    QElapsedTimer clock;
    std::unique_ptr<FirstPaint> watch;

    auto use = [&] {
        auto* actions = window.findChild<reedwise::ChartActions*>();
        if (mode == QLatin1String("print") && actions) {
            watch = std::make_unique<FirstPaint>(
                [](QWidget* widget) { return qobject_cast<QDialog*>(widget->window()); },
                [&] {
                    report(clock.nsecsElapsed());
                    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                        dialog->reject();
                    }
                    QCoreApplication::quit();
                });
            clock.start();
            actions->printAction()->trigger();
        } else if (mode == QLatin1String("export") && actions) {
            const QString path = folder.filePath(QStringLiteral("chart.pdf"));
            actions->setFileChooser([path](QWidget*, const QString&, const QString&, const QString&,
                                           QString*) { return path; });
            clock.start();
            actions->exportAction()->trigger();
            const qint64 spent = clock.nsecsElapsed();
            if (QFileInfo(path).size() > 0) {
                report(spent);
            }
            QCoreApplication::quit();
        } else if (mode == QLatin1String("bendometer")) {
            auto* open = window.findChild<QAbstractButton*>(QStringLiteral("open-bendometer"));
            if (!open) {
                QCoreApplication::exit(1);
                return;
            }
            watch = std::make_unique<FirstPaint>(
                [&window](QWidget* widget) {
                    QWidget* panel = window.findChild<QWidget*>(QStringLiteral("bendometer-panel"));
                    return panel && (widget == panel || panel->isAncestorOf(widget));
                },
                [&] {
                    report(clock.nsecsElapsed());
                    QCoreApplication::quit();
                });
            clock.start();
            open->click();
        } else {
            QCoreApplication::exit(1);
        }
    };
    // Once the uncovered screen has been painted and the settings have loaded.
    QObject::connect(splash, &reedwise::LaunchSplash::dismissed, &app,
                     [&] { QTimer::singleShot(100, &app, use); });
    window.show();
    // A start that never gets there fails the run instead of holding it up.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}
