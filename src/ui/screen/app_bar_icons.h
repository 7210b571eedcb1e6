#pragma once

#include <QColor>
#include <QIcon>

namespace reedwise {

enum class AppBarIcon { backArrow, equalizer, speakerOn, speakerOff, tune, harmonicaTab };

// The app bar's line icons, drawn in one colour (outlined style, 24 x 24 design grid).
QIcon appBarIcon(AppBarIcon icon, QColor color);

} // namespace reedwise
