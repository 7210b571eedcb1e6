/*
 * Derives what the harp diagram shows from a plain copy of state: which rows and cells are
 * visible, their written and spoken labels, and which cell is lit. The open Bendometer takes
 * precedence over the display switches for visibility, and it swaps the sounding note for the
 * meter's note when a cell is lit. Labels follow one order of choice, tab before degree before
 * note name. Nothing is cached, so a changed field takes effect at the next call.
 */
#include "presentation/diagram_input.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "presentation/palette.h"
#include "presentation/tab_texts.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

bool isBendRow(Technique technique) {
    return technique == Technique::blowBend || technique == Technique::drawBend;
}

} // namespace

QString tonalRoleText(const QLocale& locale, TonalRole role) {
    switch (role) {
    case TonalRole::tonic:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Tonic · T"));
    case TonalRole::subdominant:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Subdominant · S"));
    case TonalRole::dominant:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Dominant · D"));
    case TonalRole::other:
        break;
    }
    // Reached by `other`, and by a value outside the enum as well.
    return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Scale tone"));
}

bool DiagramInput::rowVisible(const HarpRow& row) const {
    // Comes before the switches, so bends and overbends show even when they are turned off.
    if (bendometerOpen) {
        return true;
    }
    if (isBendRow(row.technique)) {
        return bends;
    }
    if (row.technique == Technique::overblow || row.technique == Technique::overdraw) {
        return overbends;
    }
    return true;
}

bool DiagramInput::cellVisible(const HarpCell& cell) const {
    if (bendometerOpen) {
        return true;
    }
    // The scale filter only narrows what the row allows: a scale tone in a hidden row stays
    // hidden.
    return rowVisible(cell.row) && !(onlyScale && !cell.scaleTone);
}

// Copies only what the settings hold; the diagram, the tones and the sounding or metered note keep
// their values.
void DiagramInput::takeSettings(const AppSettings& settings) {
    keys = settings.keys();
    bends = settings.bends();
    overbends = settings.overbends();
    slider = settings.slider();
    numbers = settings.numbers();
    onlyScale = settings.onlyScale();
    tabLabels = settings.tabLabels();
}

QString DiagramInput::harpNoteLabel(const HarpCell& cell) const {
    if (tabLabels) {
        return tabSymbol(cell, TabStyle::plain);
    }
    if (numbers) {
        return degreeLabel(cell.pitch);
    }
    // A scale tone brings its own spelling; another pitch is spelled by name() from the tones.
    return cell.scaleTone ? cell.scaleTone->name() : name(cell.pitch);
}

QString DiagramInput::degreeLabel(Pitch pitch) const {
    return scaleDegreeLabel(pitch, tones, keys.melodyKey());
}

QString DiagramInput::name(Pitch pitch) const {
    return scalePitchName(pitch, tones);
}

QString DiagramInput::rowLabel(const HarpRow& row) const {
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return reedwise::rowLabel(row, locale);
}

QString DiagramInput::cellRowLabel(const HarpCell& cell) const {
    return cell.valved ? valvedBendLabel(cell.row, locale) : rowLabel(cell.row);
}

QString DiagramInput::accessibilityLabel(const HarpCell& cell) const {
    const QString label = cellLabel(cell);
    // The target is matched by cell id, not by pitch, so another cell with the same note is not
    // announced as the target.
    if (targetCell && *targetCell == cell.id()) {
        //: a cell's spoken label, then that it is the bend trainer's target
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1, practice target")).arg(label);
    }
    return label;
}

QString DiagramInput::cellLabel(const HarpCell& cell) const {
    const QString noteName = cell.scaleTone ? cell.scaleTone->name() : name(cell.pitch);
    // Holes count from 0 in the data and from 1 in speech: hole 3 is read as "4".
    const QString hole = QString::number(cell.hole + 1);
    const QString note = cell.pitch.nameWithOctave(noteName);
    if (tabLabels) {
        // The tab in words replaces the hole and the row, whose label reads "−1.0" aloud.
        const QString tab = spokenTab(locale, cell);
        if (cell.scaleTone) {
            //: the cell's tab in words, note with octave, scale degree, tonal role
            return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1, %2, degree %3, %4"))
                .arg(tab, note, cell.scaleTone->degree.label(),
                     tonalRoleText(locale, cell.scaleTone->role()));
        }
        //: the cell's tab in words, note with octave
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1, %2, outside scale"))
            .arg(tab, note);
    }
    if (cell.scaleTone) {
        //: hole, row, note with octave, scale degree, tonal role
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1, %2, %3, degree %4, %5"))
            .arg(hole, cellRowLabel(cell), note, cell.scaleTone->degree.label(),
                 tonalRoleText(locale, cell.scaleTone->role()));
    }
    //: hole, row, note with octave
    return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1, %2, %3, outside scale"))
        .arg(hole, cellRowLabel(cell), note);
}

QString DiagramInput::sliderIndicatorLabel(const HarpRow& row) const {
    const bool pressed =
        row.technique == Technique::sliderBlow || row.technique == Technique::sliderDraw;
    return pressed ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Slider pressed"))
                   : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Slider released"));
}

// An open Bendometer without a reading gives none, even while a note sounds.
std::optional<int> DiagramInput::highlightMidi() const {
    return bendometerOpen ? meterMidi : soundingMidi;
}

bool DiagramInput::highlighted(const HarpCell& cell) const {
    const std::optional<int> midi = highlightMidi();
    if (!midi || *midi != cell.pitch.midi()) {
        return false;
    }
    // The pitch matches at this point. With the meter, or without a sounding cell, all cells of
    // that note light up; otherwise only the one with the id does.
    return bendometerOpen || !soundingCell || *soundingCell == cell.id();
}

std::optional<TabHarp> DiagramInput::tabHarp() const {
    if (!diagram) {
        return std::nullopt;
    }
    // Uses the switch itself, so an open Bendometer, which shows the overbend rows anyway, does
    // not change how tab is read.
    return TabHarp(*diagram, overbends);
}

QColor DiagramInput::bendColor() const {
    // Without a reading this is the palette's text colour.
    return pitchAccuracyColor(meterCents);
}

QStringList DiagramInput::visibleLabels() const {
    QStringList labels;
    if (!diagram) {
        return labels;
    }
    // The set only answers whether a label was seen; the list keeps the order of the grid, each
    // label once.
    QSet<QString> seen;
    for (const HarpGridRow& gridRow : diagram->grid()) {
        for (const std::optional<HarpCell>& cell : gridRow) {
            if (cell && cellVisible(*cell)) {
                const QString label = harpNoteLabel(*cell);
                if (!seen.contains(label)) {
                    seen.insert(label);
                    labels.append(label);
                }
            }
        }
    }
    return labels;
}

// Copies the four live fields over and then compares everything. A field added to the struct
// therefore counts as layout unless it is copied here too, and a changed target cell already does.
bool DiagramInput::sameLayout(const DiagramInput& other) const {
    DiagramInput lit = other;
    lit.soundingMidi = soundingMidi;
    lit.soundingCell = soundingCell;
    lit.meterMidi = meterMidi;
    lit.meterCents = meterCents;
    return lit == *this;
}

double effectiveTextScale(double textScale) {
    // Written as a negated comparison so that NaN fails it as well as 0 and negative numbers.
    // Infinity also gives 1, not the upper limit: 12 becomes 8, and 0.5 stays.
    if (!(textScale > 0) || !std::isfinite(textScale)) {
        return 1.0;
    }
    return std::min(textScale, 8.0);
}

} // namespace reedwise
