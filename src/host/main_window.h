#pragma once

#include "services/platform_services.h"

#include <QWidget>

namespace reedwise {

class PendingSetups;
class TextZoom;

// The single application window: sized, centred, titled with the version, and remembering
// its size across launches under "desktopWindowSize". A plain widget holding the screen: Qt's
// main window, with its dock and tool bar layout, would page in 0.4 MiB of code at every start
// for a central widget alone. It tells assistive technology it is a window all the same.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* sizeKey = "desktopWindowSize";

    explicit MainWindow(QWidget* parent = nullptr);

    const PlatformServices& services() const { return m_services; }
    TextZoom& textZoom() const { return *m_textZoom; }
    void saveWindowSize();
    // Opens a shared setup file (an absolute path) once the screen has loaded: it asks whether
    // to apply it as "Open setup…" does.
    void openSetup(const QString& path);
    // Runs the event loop until every settings save asked for has been written: a change
    // made in the loop's last turn would otherwise go with the application, unwritten.
    void finishSettingsWrites();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlatformServices m_services;
    TextZoom* m_textZoom = nullptr;
    PendingSetups* m_pendingSetups = nullptr;
};

} // namespace reedwise
