#pragma once

#include "music/key_selection.h"
#include "music/tab_harp.h"
#include "music/theory.h"
#include "settings/app_settings.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace reedwise {

// What the harp diagram panel reads from the screen controller, copied on every rebuild, with
// the derived values and texts of the diagram.
struct DiagramInput {
    std::optional<HarpDiagram> diagram;
    QList<ScaleTone> tones;
    KeySelection keys;
    bool bends = true;
    bool overbends = false;
    bool slider = false;
    bool numbers = false;
    bool onlyScale = false;
    // Cells labelled with their tab; over numbers.
    bool tabLabels = false;
    bool bendometerOpen = false;
    std::optional<int> soundingMidi;
    // While a tab plays, the id of the cell that sounds: only it is lit of its note's cells.
    std::optional<QString> soundingCell;
    // The meter's nearest note and deviation; read only while the Bendometer is open.
    std::optional<int> meterMidi;
    std::optional<double> meterCents;
    // The id of the bend trainer's target cell, drawn and announced as targeted.
    std::optional<QString> targetCell;
    double textScale = 1.0;
    // The window's height without the system insets.
    double usableHeight = 0;
    // The interface language's locale, the context of every text.
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);

    // Takes the selection and display switches of a settings record.
    void takeSettings(const AppSettings& settings);

    bool rowVisible(const HarpRow& row) const;
    bool cellVisible(const HarpCell& cell) const;
    QString harpNoteLabel(const HarpCell& cell) const;
    QString degreeLabel(Pitch pitch) const;
    QString name(Pitch pitch) const;
    // The spoken name of a row in the interface language.
    QString rowLabel(const HarpRow& row) const;
    // The row's label, or for a valved bend "Blow, valved bend −0.5 tones".
    QString cellRowLabel(const HarpCell& cell) const;
    // "4, Draw, D5, degree 2, Scale tone" in the interface language; with tab labels the tab
    // in words comes first: "3 draw, whole-step bend, A4, degree 6, Scale tone".
    QString accessibilityLabel(const HarpCell& cell) const;
    // The same without the target's mention.
    QString cellLabel(const HarpCell& cell) const;
    QString sliderIndicatorLabel(const HarpRow& row) const;
    std::optional<int> highlightMidi() const;
    // Whether the cell shows the sounding or heard note.
    bool highlighted(const HarpCell& cell) const;
    // The harp of the diagram as tab reads it, overbends as the switch shows them; none before
    // the diagram exists.
    std::optional<TabHarp> tabHarp() const;
    QColor bendColor() const;
    // Visible labels of the whole diagram, for the common label box.
    QStringList visibleLabels() const;

    bool operator==(const DiagramInput&) const = default;
    // Equal but for the sounding note and the meter's reading: the same cells in the same
    // places, only the lit cell may differ.
    bool sameLayout(const DiagramInput& other) const;
};

// "Tonic · T", "Subdominant · S", "Dominant · D" or "Scale tone" in the interface language.
QString tonalRoleText(const QLocale& locale, TonalRole role);

// The text scale the panel applies: 1 for a value that is no positive number, at most 8 so
// that every size stays a drawable number of pixels.
double effectiveTextScale(double textScale);

} // namespace reedwise
