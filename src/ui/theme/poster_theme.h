#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace reedwise {

// The widest the screen's content and the harp diagram get, in logical pixels.
constexpr int maxContentWidth = 800;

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

// Registers the shipped fonts (Oswald, the note face, and Roboto Bold where the system has
// none) and the icon with Qt's resource system.
// Safe to call more than once; true when all three families are available afterwards.
bool loadPosterFonts();

// The note labels' face: Roboto Bold's Basic Latin, shipped with the program under this name.
inline QString noteFaceFamily() {
    return QStringLiteral("Reedwise Notes");
}

} // namespace reedwise
