// The yardstick: a plain Qt Widgets window of the same size, built and started like Reedwise;
// with --label it also shows one line of text (so the font system is loaded as well).
// Prints "painted" once its first frame has been painted and flushed, then quits; with --stay
// it stays open (to read its memory map).
#include "common/mapped_objects.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xF8, 0xD2, 0x92));
        if (!m_reported) {
            m_reported = true;
            // Queued: it runs once the whole frame has been painted and flushed.
            QTimer::singleShot(0, qApp, [] {
                std::printf("objects %d\n", mappedSharedObjects());
                std::printf("painted\n");
                std::fflush(stdout);
                if (!qApp->arguments().contains(QStringLiteral("--stay"))) {
                    QCoreApplication::quit();
                }
            });
        }
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Window window;
    window.resize(540, 720);
    if (QCoreApplication::arguments().contains(QStringLiteral("--label"))) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Reedwise")), 0, Qt::AlignTop);
    }
    window.show();
    return QApplication::exec();
}
