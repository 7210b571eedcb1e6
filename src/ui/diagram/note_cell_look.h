#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

namespace reedwise {

// The pieces of a cell that its panel's shared copies hold, told apart by their kind.
enum NoteCellPiece : int { surfacePiece, outlinePiece };

// Everything a diagram cell shows, derived from the controller's fields on every rebuild.
struct NoteCellLook {
    QColor fill;
    std::optional<QColor> accent; // outline of the highlighted note
    bool bend = false;            // dashed ring instead of the solid outline
    bool valved = false;          // a valved bend: its ring shows its own colour
    bool meterNote = false;       // the note the meter hears
    bool target = false;          // the bend trainer's target
    QString label;
    QSizeF labelSize;
    QString accessibleLabel;

    // Ring colour of the dashed border of a bend cell.
    QColor ringColor() const;
    // Colour of the solid outline; transparent for bend cells and without an accent.
    QColor outlineColor() const;
    QColor labelColor() const;

    bool operator==(const NoteCellLook&) const = default;
};

} // namespace reedwise
