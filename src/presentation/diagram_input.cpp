#include "presentation/diagram_input.h"

#include "l10n/app_strings.h"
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
        return uiText(locale, QStringLiteral("Тоника · T"));
    case TonalRole::subdominant:
        return uiText(locale, QStringLiteral("Субдоминанта · S"));
    case TonalRole::dominant:
        return uiText(locale, QStringLiteral("Доминанта · D"));
    case TonalRole::other:
        break;
    }
    return uiText(locale, QStringLiteral("Нота лада"));
}

bool DiagramInput::rowVisible(const HarpRow& row) const {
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
    return rowVisible(cell.row) && !(onlyScale && !cell.scaleTone);
}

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
    return cell.scaleTone ? cell.scaleTone->name() : name(cell.pitch);
}

QString DiagramInput::degreeLabel(Pitch pitch) const {
    return scaleDegreeLabel(pitch, tones, keys.melodyKey());
}

QString DiagramInput::name(Pitch pitch) const {
    return scalePitchName(pitch, tones);
}

QString DiagramInput::rowLabel(const HarpRow& row) const {
    const QString tonesText = QString::number(row.steps / 2.0, 'f', 1);
    if (row.technique == Technique::blowBend) {
        return uiText(locale, row.label(),
                      QStringLiteral("Blow \u2212") + tonesText + QStringLiteral(" tones"));
    }
    if (row.technique == Technique::drawBend) {
        return uiText(locale, row.label(),
                      QStringLiteral("Draw \u2212") + tonesText + QStringLiteral(" tones"));
    }
    return uiText(locale, row.label());
}

QString DiagramInput::accessibilityLabel(const HarpCell& cell) const {
    const QString separator = QStringLiteral(", ");
    const QString noteName = cell.scaleTone ? cell.scaleTone->name() : name(cell.pitch);
    // The tab in words replaces the hole and row, whose label reads "−1.0" aloud.
    QString label = (tabLabels ? spokenTab(locale, cell)
                               : QString::number(cell.hole + 1) + separator + rowLabel(cell.row)) +
                    separator + cell.pitch.nameWithOctave(noteName);
    if (cell.scaleTone) {
        label += separator + uiText(locale, QStringLiteral("ступень")) + QLatin1Char(' ') +
                 cell.scaleTone->degree.label() + separator +
                 tonalRoleText(locale, cell.scaleTone->role());
    } else {
        label += uiText(locale, QStringLiteral(", вне лада"), QStringLiteral(", outside scale"));
    }
    return label;
}

QString DiagramInput::sliderIndicatorLabel(const HarpRow& row) const {
    const bool pressed =
        row.technique == Technique::sliderBlow || row.technique == Technique::sliderDraw;
    return pressed ? uiText(locale, QStringLiteral("Слайдер нажат"))
                   : uiText(locale, QStringLiteral("Слайдер отпущен"));
}

std::optional<int> DiagramInput::highlightMidi() const {
    return bendometerOpen ? meterMidi : soundingMidi;
}

std::optional<TabHarp> DiagramInput::tabHarp() const {
    if (!diagram) {
        return std::nullopt;
    }
    return TabHarp(*diagram, overbends);
}

QColor DiagramInput::bendColor() const {
    return pitchAccuracyColor(meterCents);
}

QStringList DiagramInput::visibleLabels() const {
    QStringList labels;
    if (!diagram) {
        return labels;
    }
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

bool DiagramInput::sameLayout(const DiagramInput& other) const {
    DiagramInput lit = other;
    lit.soundingMidi = soundingMidi;
    lit.meterMidi = meterMidi;
    lit.meterCents = meterCents;
    return lit == *this;
}

double effectiveTextScale(double textScale) {
    if (!(textScale > 0) || !std::isfinite(textScale)) {
        return 1.0;
    }
    return std::min(textScale, 8.0);
}

} // namespace reedwise
