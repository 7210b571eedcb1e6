#include "ui/app/main.h"

#include "ui/app/app.h"
#include "ui/app/launch_splash.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/setup/pending_setups.h"
#include "ui/setup/setup_actions.h"

#include <QPointer>

namespace reedwise {

namespace {

// Lets setups open through the screen's own "Open setup…" path once the cover has gone and
// the settings have loaded; holds them again while the screen loads anew.
void openSetupsWhenReady(LaunchSplash* splash, PendingSetups* setups) {
    const auto update = [splash, setups] {
        auto* app = qobject_cast<ReedwiseApp*>(splash->child());
        ReedwiseScreen* screen = app ? app->screen() : nullptr;
        if (splash->splashVisible() || !screen || screen->state().loading()) {
            setups->setOpener({});
            return;
        }
        setups->setOpener([screen = QPointer<ReedwiseScreen>(screen)](const QString& path) {
            if (screen) {
                screen->setupActions()->openFrom(path);
            }
        });
    };
    QObject::connect(splash, &LaunchSplash::childCreated, setups, [splash, setups, update] {
        if (auto* app = qobject_cast<ReedwiseApp*>(splash->child()); app && app->screen()) {
            QObject::connect(&app->screen()->state(), &ReedwiseScreenState::changed, setups,
                             update);
        }
        update();
    });
    QObject::connect(splash, &LaunchSplash::dismissed, setups, update);
}

} // namespace

QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent,
                            PendingSetups* setups) {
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
    if (setups) {
        openSetupsWhenReady(splash, setups);
    }
    return splash;
}

} // namespace reedwise
