// Starts Reedwise as its host does and prints "painted" once the main screen's body (the
// screen after its settings have loaded, under the splash) has been painted, and "uncovered"
// once the first frame without the splash has been painted and flushed, with the count of
// widgets then (by class with --widgets); then quits, or with --stay stays open (to read its
// memory map).
#include "host/main_window.h"
#include "ui/app/launch_splash.h"
#include "ui/screen/reedwise_screen.h"

#include "common/mapped_objects.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>
#include <map>
#include <string>

namespace {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window)
        : m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        if (!m_firstPainted) {
            m_firstPainted = true;
            // Queued: it runs once the whole frame has been painted and flushed.
            QTimer::singleShot(0, qApp, [] {
                std::printf("first\n");
                std::fflush(stdout);
            });
        }
        auto* screen = m_window->findChild<reedwise::ReedwiseScreen*>();
        auto* splash = m_window->findChild<reedwise::LaunchSplash*>();
        if (!screen || !screen->scrollView()) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_bodyPainted && widget && screen->scrollView()->isAncestorOf(widget)) {
            m_bodyPainted = true;
            std::printf("painted\n");
            std::fflush(stdout);
        }
        if (m_bodyPainted && splash && !splash->splashVisible() && widget &&
            (widget == screen || screen->isAncestorOf(widget))) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [window = m_window] {
                std::printf("objects %d\n", mappedSharedObjects());
                const QList<QWidget*> widgets = window->findChildren<QWidget*>();
                std::printf("widgets %d\n", int(widgets.size()));
                // With --widgets, how many of each class.
                if (qApp->arguments().contains(QStringLiteral("--widgets"))) {
                    std::map<std::string, int> classes;
                    for (const QWidget* w : widgets) {
                        ++classes[w->metaObject()->className()];
                    }
                    for (const auto& [name, count] : classes) {
                        std::printf("  %4d %s\n", count, name.c_str());
                    }
                }
                std::printf("uncovered\n");
                std::fflush(stdout);
                if (!qApp->arguments().contains(QStringLiteral("--stay"))) {
                    QCoreApplication::quit();
                }
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_firstPainted = false;
    bool m_bodyPainted = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    reedwise::MainWindow window;
    PaintWatch watch(&window);
    window.show();
    // A start that never paints fails the run instead of holding it up.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    return QApplication::exec();
}
