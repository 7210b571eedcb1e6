#include "ui/app/main.h"

#include "ui/app/app.h"
#include "ui/app/launch_splash.h"

namespace reedwise {

QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent) {
    // The root is made right after the splash's first frame: the splash shows at once, and
    // the settings load under it.
    return new LaunchSplash([services]() -> QWidget* { return new ReedwiseApp(services); }, parent);
}

} // namespace reedwise
