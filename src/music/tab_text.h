#pragma once

#include "music/tab_harp.h"
#include "music/theory.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace reedwise {

// One note of a tab: the cell that plays it, or none for a note marked as missing from the
// harp ([Bb3], as a transposition writes it).
struct TabNote {
    Pitch pitch;
    std::optional<HarpCell> cell;

    bool operator==(const TabNote&) const = default;
};

// One piece of a tab text, where it stands and what it names on the harp.
struct TabToken {
    enum class Kind {
        note,    // one symbol or marked note
        chord,   // notes in parentheses
        bar,     // |
        lyric,   // any other text, kept as written
        invalid, // a symbol or chord with an error
    };
    Kind kind = Kind::lyric;
    QString text;         // as written
    int line = 1;         // 1-based
    int column = 1;       // 1-based, in UTF-16 characters
    QList<TabNote> notes; // a note's one, a chord's in order
    bool operator==(const TabToken&) const = default;
};

struct TabError {
    TabProblem problem = TabProblem::malformed;
    QString token;
    int line = 1;
    int column = 1;

    bool operator==(const TabError&) const = default;
};

struct ParsedTab {
    QList<TabToken> tokens; // in reading order, every piece of the text
    QList<TabError> errors; // in reading order
    int lines = 0;          // lines of the text, empty ones included

    // The indices of the note and chord tokens, in order.
    QList<int> soundingTokens() const;
};

// Reads a tab: tokens split by spaces and tabs, lines by line breaks; | is a bar, (4 5 6) or
// (-4-5) a chord, [Bb3] a marked note, anything that is no symbol is kept as lyrics. A chord
// in parentheses with no digit in it, such as (oh), is lyrics too.
ParsedTab parseTab(QStringView text, const TabHarp& harp);

// The tokens written back line by line, one space between them; notes and chords take the
// symbols of their cells in style, marked notes their names as tabNotesText gives them.
QString tabText(const ParsedTab& tab, TabStyle style, const QList<ScaleTone>& tones = {});

// The same layout with every note named with its octave (C4, (C4 E4 G4), [Bb3]): a note of
// tones by its name there, any other with a flat; bars and lyrics as they are.
QString tabNotesText(const ParsedTab& tab, const QList<ScaleTone>& tones);

} // namespace reedwise
