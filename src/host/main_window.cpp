#include "host/main_window.h"

#include "host/register_generated_plugins.h"
#include "host/text_zoom.h"
#include "host/window_size.h"
#include "platform/qt_settings_file.h"
#include "presentation/palette.h"
#include "settings/preference_settings_store.h"
#include "ui/app/main.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/kit/accessible_factory.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/setup/pending_setups.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

namespace reedwise {

namespace {

const QColor windowBackground = QColor::fromRgba(palette::splash);

QString titleWithVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Reedwise") : QStringLiteral("Reedwise ") + version;
}

QAccessibleInterface* mainWindowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("reedwise::MainWindow") && object && object->isWidgetType()) {
        // A frame to screen readers, named by its title, as any application window.
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent) {
    installAccessibleFactory<mainWindowAccessibleFactory>();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, windowBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowTitle(titleWithVersion());

    // Before the screen is made, so that its first frame has the remembered text size.
    m_textZoom = new TextZoom(this);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    RegisterGeneratedPlugins(m_services);
    m_pendingSetups = new PendingSetups(this);
    auto* screenBox = new QVBoxLayout(this);
    screenBox->setContentsMargins(0, 0, 0, 0);
    screenBox->setSpacing(0);
    screenBox->addWidget(createReedwiseMain(m_services, this, m_pendingSetups));

    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRectF bounds = screen ? QRectF(screen->availableGeometry()) : QRectF(frameGeometry());
    const QRectF frame = initialWindowFrame(bounds, QSettings().value(QLatin1String(sizeKey)));
    // The layout's minimum applies now, so size() below is the size the window really takes:
    // a saved size of a fraction of a pixel opens the smallest window, still centred.
    layout()->activate();
    resize(frame.size().toSize().expandedTo(QSize(1, 1)));
    move((bounds.center() - QPointF(width() / 2.0, height() / 2.0)).toPoint());

    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveWindowSize);
}

void MainWindow::saveWindowSize() {
    const QSize size = frameGeometry().size();
    if (size.width() < 1 || size.height() < 1) {
        return;
    }
    // A damaged file is left for the next start to set aside: the size is not worth a copy.
    QtSettingsFile(QSettings().fileName())
        .writeValue(QLatin1String(sizeKey),
                    QVariantList{double(size.width()), double(size.height())},
                    QtSettingsFile::OnDamage::skip);
}

void MainWindow::openSetup(const QString& path) {
    m_pendingSetups->add(path);
}

void MainWindow::finishSettingsWrites() {
    auto* screen = findChild<ReedwiseScreen*>();
    if (!screen) {
        return;
    }
    const PreferenceSettingsStore& store = screen->state().store();
    while (store.writing()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveWindowSize();
    QWidget::closeEvent(event);
}

} // namespace reedwise
