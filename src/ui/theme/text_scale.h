#pragma once

namespace reedwise {

// The system text scale on desktop: the application font's size over the platform's default
// font size; 1.0 normally, and 1.0 when either size is unknown.
double systemTextScale();

} // namespace reedwise
