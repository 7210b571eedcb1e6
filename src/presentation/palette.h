#pragma once

#include "music/theory.h"

#include <QColor>

#include <optional>

namespace reedwise {

// The one table of the application's colours (0xAARRGGBB); every view, the host window
// included, takes its colours from here.
namespace palette {
// The poster look.
constexpr QRgb ink = 0xFF193F4B;      // navy: app-bar ink, harp lines, messages, focus ring
constexpr QRgb white = 0xFFFFFFFF;    // screen, text on navy, the meter's note, the bend ring
constexpr QRgb brickRed = 0xFFAA3526; // app-bar rule, the sounding note, a sharp reading
constexpr QRgb text = 0xFF161C19;     // body text, note names, no reading
constexpr QRgb hairline = 0xFF8A9293;
constexpr QRgb splash = 0xFFF8D292; // the splash and the host window behind it
constexpr QRgb appBar = 0xFFF2DFB5;
constexpr QRgb band = 0xFFF2F2F2; // the screen's bands and the root behind the screen
constexpr QRgb pressOverlay = 0x29000000;

// Tonal roles on the diagram.
constexpr QRgb tonicFill = 0xFF86D46B;
constexpr QRgb subdominantFill = 0xFFF49C91;
constexpr QRgb dominantFill = 0xFFFFC640;
constexpr QRgb otherToneFill = 0xFF80C8F6;
constexpr QRgb outsideScaleFill = 0xFFE5E7E7;
// The ring between the dashes of a valved bend (white for the other bends).
constexpr QRgb valvedBendRing = 0xFF6B3FA0;

// Pitch accuracy: in tune and flat (sharp is brickRed, no reading is text).
constexpr QRgb accuracyGreen = 0xFF237A42;
constexpr QRgb accuracyBlue = 0xFF235BA0;

// Bendometer panel: the in-tune zone of the accuracy scale (its track is hairline, its centre
// line ink, the error line brickRed).
constexpr QRgb accuracyInTuneZone = 0xFFC0D4CD;

// Bend trainer: the target cell's corner flag, the ladder and the pitch trace.
constexpr QRgb trainerTarget = ink;
constexpr QRgb trainerStep = 0xFFE5E7E7;        // a ladder step not reached
constexpr QRgb trainerStepReached = 0xFFC0D4CD; // reached in this attempt
constexpr QRgb trainerBand = 0xFFC0D4CD;        // the ±5 c band of the trace
constexpr QRgb trainerTrace = ink;
constexpr QRgb trainerGrid = hairline;

// Labelled fields, on/off chips, dropdown menus.
constexpr QRgb fieldFill = white;
constexpr QRgb fieldBorder = hairline;
constexpr QRgb fieldFocusBorder = brickRed;
constexpr QRgb fieldText = text;
constexpr QRgb dividerLine = hairline;
constexpr QRgb chipFill = white;
constexpr QRgb chipSelectedFill = 0xFFD3E4EA;
constexpr QRgb chipBorder = hairline;
constexpr QRgb chipText = text;

// Scale panel: a sounding card is the ink at this opacity over its role colour.
constexpr QRgb scaleCardHighlight = ink;
constexpr double scaleCardHighlightOpacity = 0.18;
constexpr QRgb scalePlayButtonInk = ink;

// Behind a modal sheet.
constexpr QRgb backdrop = 0x8A000000;

// Style-sheet states: a disabled button's text and edge, an icon button hovered and pressed.
constexpr QRgb disabledText = 0x61161C19;      // text at 38 %
constexpr QRgb disabledBorder = 0x1F161C19;    // text at 12 %
constexpr QRgb iconButtonHover = 0x14193F4B;   // ink at 8 %
constexpr QRgb iconButtonPressed = 0x29193F4B; // ink at 16 %
} // namespace palette

// Colour of a deviation in cents: green within ±5 cents, red sharper, blue flatter, ink
// without a reading (also for a value that is no number).
QColor pitchAccuracyColor(std::optional<double> cents);

// The fill of a scale tone's role, as cells, scale cards and the chart's legend show it.
QColor roleFill(TonalRole role);

} // namespace reedwise
