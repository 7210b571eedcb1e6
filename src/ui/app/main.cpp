#include "ui/app/main.h"

#include "ui/app/app.h"
#include "ui/app/launch_splash.h"
#include "ui/screen/reedwise_screen.h"

namespace reedwise {

QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent) {
    // The root is made right after the splash's first frame: the splash shows at once, and
    // the settings load under it.
    auto* splash =
        new LaunchSplash([services]() -> QWidget* { return new ReedwiseApp(services); }, parent);
    // Each state of the screen under the cover is painted out of sight, so that uncovering it
    // leaves little to do.
    QObject::connect(splash, &LaunchSplash::childCreated, splash, [splash](QWidget* child) {
        if (auto* app = qobject_cast<ReedwiseApp*>(child); app && app->screen()) {
            QObject::connect(&app->screen()->state(), &ReedwiseScreenState::changed, splash,
                             &LaunchSplash::prepareChild);
        }
        splash->prepareChild();
    });
    // The keyboard starts at the first control once the cover has gone.
    QObject::connect(splash, &LaunchSplash::dismissed, splash, [splash] {
        if (auto* app = qobject_cast<ReedwiseApp*>(splash->child()); app && app->screen()) {
            app->screen()->focusFirstControl();
        }
    });
    return splash;
}

} // namespace reedwise
