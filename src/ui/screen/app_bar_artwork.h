#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace reedwise {

class VectorImages;

enum class AppBarIcon { backArrow, equalizer, speakerOn, speakerOff, tune, harmonicaTab };

inline constexpr AppBarIcon allAppBarIcons[] = {AppBarIcon::backArrow, AppBarIcon::equalizer,
                                                AppBarIcon::speakerOn, AppBarIcon::speakerOff,
                                                AppBarIcon::tune,      AppBarIcon::harmonicaTab};

// The icons are made at build time in the bar's ink for the device sizes of the 24-pixel
// icon at device pixel ratios 1, 1.25, 1.5 and 2.
inline constexpr int appBarIconEdges[] = {24, 30, 36, 48};

// An icon's artwork drawn by images in one colour into a transparent image of device size,
// faded when disabled: the one drawing both the build-time renditions and any other size use.
QImage paintAppBarIcon(VectorImages& images, AppBarIcon icon, QColor color, QSize deviceSize,
                       bool disabled);

// The file name of a build-time rendition.
QString appBarIconRenditionName(AppBarIcon icon, int edge, bool disabled);

} // namespace reedwise
