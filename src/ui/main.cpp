/*
 * Wraps the application widget in the launch splash, which becomes its parent.
 */
#include "ui/main.h"

#include "ui/app.h"
#include "ui/launch_splash.h"

namespace reedwise {

QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent) {
    return new LaunchSplash(new ReedwiseApp(services), parent);
}

} // namespace reedwise
