#include "host/main_window.h"

#include "host/register_generated_plugins.h"
#include "host/window_size.h"
#include "ui/app/main.h"
#include "ui/theme/palette.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace reedwise {

namespace {

const QColor windowBackground = QColor::fromRgba(palette::splash);

QString titleWithVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Reedwise") : QStringLiteral("Reedwise ") + version;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowTitle(titleWithVersion());

    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRectF bounds = screen ? QRectF(screen->availableGeometry()) : QRectF(frameGeometry());
    const QRectF frame = initialWindowFrame(bounds, QSettings().value(QLatin1String(sizeKey)));
    const QSize size = frame.size().toSize();
    resize(size);
    move(frame.topLeft().toPoint());

    RegisterGeneratedPlugins(m_services);
    setCentralWidget(createReedwiseMain(m_services, this));

    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveWindowSize);
}

void MainWindow::saveWindowSize() {
    const QSize size = frameGeometry().size();
    QSettings settings;
    settings.setValue(QLatin1String(sizeKey),
                      QVariantList{double(size.width()), double(size.height())});
    settings.sync();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveWindowSize();
    QMainWindow::closeEvent(event);
}

} // namespace reedwise
