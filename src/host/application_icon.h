#pragma once

#include <QIcon>

namespace reedwise {

// The window icon: the application icon at the sizes rendered at build time, from the
// program's own resources, so it shows whatever the install prefix and icon theme.
QIcon applicationIcon();

} // namespace reedwise
