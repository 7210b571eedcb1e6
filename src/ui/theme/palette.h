#pragma once

#include "music/theory.h"

#include <QColor>

#include <optional>

namespace reedwise {

// Colours that carry meaning on the main screen.
namespace palette {
constexpr QRgb tonicFill = 0xFF86D46B;
constexpr QRgb subdominantFill = 0xFFF49C91;
constexpr QRgb dominantFill = 0xFFFFC640;
constexpr QRgb otherToneFill = 0xFF80C8F6;
constexpr QRgb outsideScaleFill = 0xFFE5E7E7;
constexpr QRgb soundingAccent = 0xFFAA3526;
constexpr QRgb noteInk = 0xFF161C19;
constexpr QRgb meterNoteInk = 0xFFFFFFFF;
constexpr QRgb bendRing = 0xFFFFFFFF;
constexpr QRgb harpNavy = 0xFF193F4B;

constexpr QRgb accuracyInk = 0xFF161C19;
constexpr QRgb accuracyGreen = 0xFF237A42;
constexpr QRgb accuracyRed = 0xFFAA3526;
constexpr QRgb accuracyBlue = 0xFF235BA0;

// Labelled fields, on/off chips, dropdown menus.
constexpr QRgb fieldFill = 0xFFFFFFFF;
constexpr QRgb fieldBorder = 0xFF8A9293;
constexpr QRgb fieldFocusBorder = 0xFFAA3526;
constexpr QRgb fieldText = 0xFF161C19;
constexpr QRgb dividerLine = 0xFF8A9293;
constexpr QRgb chipFill = 0xFFFFFFFF;
constexpr QRgb chipSelectedFill = 0xFFD3E4EA;
constexpr QRgb chipBorder = 0xFF8A9293;
constexpr QRgb chipText = 0xFF161C19;
constexpr QRgb pressOverlay = 0x29000000;

// Scale panel: a sounding card is the ink at this opacity over its role colour.
constexpr QRgb scaleCardHighlight = 0xFF193F4B;
constexpr double scaleCardHighlightOpacity = 0.18;
constexpr QRgb scalePlayButtonInk = 0xFF193F4B;
} // namespace palette

// Colour of a deviation in cents: green within ±5 cents, red sharper, blue flatter, ink
// without a reading (also for a value that is no number).
QColor pitchAccuracyColor(std::optional<double> cents);

// The fill of a note of the scale by its tonal role, on the diagram and the scale cards.
QColor tonalRoleFill(TonalRole role);

} // namespace reedwise
