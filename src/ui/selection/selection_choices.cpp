#include "ui/selection/selection_choices.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
// The short tuning label is shared with the printed chart's header.
#include "ui/chart/chart_input.h"

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

// Sorts indices by their texts, ordinally by UTF-16 code units, equal texts by index.
void sortByText(QList<int>& indices, const QStringList& texts) {
    std::stable_sort(indices.begin(), indices.end(), [&texts](int a, int b) {
        return QString::compare(texts[a], texts[b], Qt::CaseSensitive) < 0;
    });
}

} // namespace

DropdownChoices tuningChoices(const QLocale& locale) {
    const QList<HarpTuning>& tunings = harpTunings();
    QStringList names;
    for (const HarpTuning& tuning : tunings) {
        names.append(tuningName(tuning, locale));
    }
    QList<int> order;
    for (int i = 1; i < tunings.size(); ++i) {
        order.append(i);
    }
    sortByText(order, names);
    if (!tunings.isEmpty()) {
        order.prepend(0);
    }
    DropdownChoices choices;
    for (const int index : order) {
        choices.items.append(DropdownItem{index, names[index]});
        choices.selectedLabels.append(tuningShortLabel(tunings[index]));
    }
    return choices;
}

int tuningMenuWidth(double textScale, int windowWidth) {
    return int(std::floor(std::min(360.0 * textScale, double(windowWidth) - 16.0)));
}

DropdownChoices positionChoices(int harpKey) {
    DropdownChoices choices;
    for (int position = 1; position <= 12; ++position) {
        const QString number = QString::number(position);
        const QString key = keyNames()[floorMod(harpKey + 7 * position - 7, 12)];
        choices.items.append(DropdownItem{position,
                                          number + QStringLiteral(" (") + key + QLatin1Char(')'),
                                          /*singleLine=*/false});
        choices.selectedLabels.append(number);
    }
    return choices;
}

QList<DropdownItem> scaleItems(const QLocale& locale) {
    const QList<ScaleDefinition>& scales = scaleDefinitions();
    QStringList names;
    QList<int> sorted;
    for (int i = 0; i < scales.size(); ++i) {
        names.append(scaleName(scales[i], locale));
        sorted.append(i);
    }
    sortByText(sorted, names);
    const auto indexOf = [&scales](const QString& id) {
        for (int i = 0; i < scales.size(); ++i) {
            if (scales[i].id == id) {
                return i;
            }
        }
        return -1;
    };

    QList<int> modes;
    for (const char* id :
         {"major", "dorian", "phrygian", "lydian", "mixolydian", "minor", "locrian"}) {
        if (const int index = indexOf(QLatin1String(id)); index >= 0) {
            modes.append(index);
        }
    }
    QList<int> blues;
    QList<int> others;
    for (const int index : sorted) {
        const QString& id = scales[index].id;
        if (id == QLatin1String("major-blues") || id == QLatin1String("blues")) {
            blues.append(index);
        } else if (!modes.contains(index)) {
            others.append(index);
        }
    }

    QList<DropdownItem> items;
    const auto addGroup = [&](const QList<int>& group) {
        for (const int index : group) {
            items.append(DropdownItem{index, names[index]});
        }
        if (!group.isEmpty()) {
            items.last().dividerBelow = true;
        }
    };
    addGroup(modes);
    addGroup(blues);
    for (const int index : others) {
        items.append(DropdownItem{index, names[index]});
    }
    return items;
}

AppSettings chosenSettings(const AppSettings& settings, SelectionField field, int value) {
    const KeySelection keys = settings.keys();
    switch (field) {
    case SelectionField::harpKey:
        return settings.copyWith({.keys = keys.withHarpKey(value)});
    case SelectionField::tuning:
        return settings.copyWith({.tuningIndex = value});
    case SelectionField::position:
        return settings.copyWith({.keys = keys.withPosition(value)});
    case SelectionField::melodyKey:
        return settings.copyWith({.keys = keys.withMelodyKey(value)});
    case SelectionField::scale:
        return settings.copyWith({.scaleIndex = value});
    case SelectionField::slider:
        return settings.copyWith({.slider = value != 0});
    }
    return settings;
}

} // namespace reedwise
