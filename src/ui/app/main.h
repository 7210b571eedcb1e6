#pragma once

#include "services/platform_services.h"

class QWidget;

namespace reedwise {

// The application's entry: the launch splash over the application root, which starts under
// it at once. The host makes it the window's content.
QWidget* createReedwiseMain(const PlatformServices& services, QWidget* parent = nullptr);

} // namespace reedwise
