#pragma once

#include "music/tab_text.h"
#include "music/tab_transposition.h"
#include "settings/app_settings.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace reedwise {

// What the tab sheet reads from the screen controller: the selection its tab is read on
// (harp key, position, tuning, register, slider, overbends), the tempo and the kept text.
struct TabSheetInput {
    AppSettings settings;
    bool playing = false;
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);
    double textScale = 1.0;

    bool operator==(const TabSheetInput&) const = default;
};

// The harp a selection's tab is read on; overbends as the switch shows them.
TabSetting tabSettingOf(const AppSettings& settings);

// What the sheet shows for a text.
struct TabSheetView {
    ParsedTab tab;
    // One per error: "2:5 -3'''' — на этом отверстии и строе нет такого бенда".
    QStringList errors;
    // Each line of the tab with its notes aligned under its tokens, a blank line between.
    QString notes;
    // The notes to play, one per note or chord (a chord's first note), and the id of the cell
    // of each (empty for a note the harp lacks).
    QList<Pitch> pitches;
    QStringList cells;
    // "Ошибок нет", "Ошибок: 2. 2:5 …" in the interface language; empty for an empty text.
    QString status;
};
TabSheetView tabSheetView(const QString& text, const TabSheetInput& input);

// The selection after a re-tab to a target harp and position, with the new tab as its kept
// text; marked counts the notes the target lacks. None when the text has errors.
struct Retab {
    AppSettings settings;
    int marked = 0;
};
std::optional<Retab> retabbed(const QString& text, const AppSettings& settings,
                              const TabSetting& target, TabTransposeMode mode);

} // namespace reedwise
