#pragma once

#include "music/tab_harp.h"
#include "music/tab_text.h"
#include "music/theory.h"

#include <QLocale>
#include <QString>

namespace reedwise {

// Why a tab token cannot be read, in the interface language: "no such hole", ...
QString tabProblemText(const QLocale& locale, TabProblem problem);

// One line per error of a tab, as a compiler writes them: "SOURCE:LINE:COLUMN: reason: token".
QStringList tabErrorLines(const ParsedTab& tab, const QString& source, const QLocale& locale);

// A cell's tab in words for screen readers, no punctuation of the tab read out:
// "3 draw, whole-step bend" (Russian «3, вдох, бенд на тон»); a valved bend is "5 blow, valved
// bend".
QString spokenTab(const QLocale& locale, const HarpCell& cell);

// One note's preferred tab, as a card shows it and a screen reader reads it; both empty
// when the harp lacks the note.
struct TabLabel {
    QString text;
    QString spoken;

    bool operator==(const TabLabel&) const = default;
};

// The preferred tab of each note of a melody on harp, each from the previous one; a note
// outside MIDI (none) or that the harp lacks gets an empty label.
QList<TabLabel> tabLabelsFor(const QLocale& locale, const TabHarp& harp,
                             const QList<std::optional<Pitch>>& notes);

} // namespace reedwise
