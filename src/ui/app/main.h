#pragma once

#include "services/platform_services.h"

class QWidget;

namespace reedwise {

class PendingSetups;

// The application's entry: the launch splash over the application root, which starts under
// it at once. The host makes it the window's content. Setup files given to setups open once
// the cover has gone and the screen has loaded, asking as "Open setup…" does.
QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent = nullptr,
                            PendingSetups* setups = nullptr);

} // namespace reedwise
