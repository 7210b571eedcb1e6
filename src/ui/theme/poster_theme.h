#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace reedwise {

// Colours of the application's look.
namespace posterColors {
constexpr QRgb ink = 0xFF193F4B;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb brickRed = 0xFFAA3526;
constexpr QRgb text = 0xFF161C19;
constexpr QRgb hairline = 0xFF8A9293;
constexpr QRgb splash = 0xFFF8D292;
constexpr QRgb appBar = 0xFFF2DFB5;
constexpr QRgb band = 0xFFF2F2F2;
} // namespace posterColors

// The visual theme applied to every view: a palette, a style sheet for the shapes and the
// title fonts. The same theme every time.
class PosterTheme {
public:
    QPalette palette() const;
    QString styleSheet() const;
    // Oswald 24, weight 600, letter spacing 0.5.
    QFont titleLarge(double textScale = 1.0) const;
    // Oswald 18, weight 500.
    QFont titleMedium(double textScale = 1.0) const;
    // The app bar title: Oswald 28, weight 600, letter spacing 1.2.
    QFont appBarTitle(double textScale = 1.0) const;
};

// Registers the shipped fonts on first use.
PosterTheme posterTheme();

// Registers the shipped fonts and the icon with Qt's resource system (no fonts loaded yet).
void initPosterResources();

// Registers the shipped fonts (Oswald, and Roboto Bold where the system has none) and the
// icon with Qt's resource system.
// Safe to call more than once; true when both families are available afterwards.
bool loadPosterFonts();

} // namespace reedwise
