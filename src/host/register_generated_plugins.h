#pragma once

#include "services/platform_services.h"

namespace reedwise {

// Registers the Qt sides of the platform services: audio player, version information,
// microphone recorder, preference store, URL opener.
void RegisterGeneratedPlugins(PlatformServices& registry);

} // namespace reedwise
