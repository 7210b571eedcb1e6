#pragma once

#include "ui/screen/app_bar_artwork.h"

#include <QColor>
#include <QIcon>

namespace reedwise {

// The app bar's line icons, drawn in one colour (outlined style, 24 x 24 design grid). In the
// bar's ink at the usual sizes they come from pixels made at build time, so that the vector
// renderer stays out of the start.
QIcon appBarIcon(AppBarIcon icon, QColor color);

} // namespace reedwise
