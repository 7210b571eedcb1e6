#pragma once

#include "music/key_selection.h"
#include "music/tab_harp.h"
#include "music/tab_text.h"
#include "music/theory.h"

namespace reedwise {

// A harp and how it is played: key, position, tuning, register, slider, overbends.
struct TabSetting {
    // Written as the aggregate it was: TabSetting{keys, tuningIndex, register, slider, ...}.
    TabSetting(KeySelection keys = {}, int tuningIndex = 0,
               HarpRegister harpRegister = HarpRegister::standard, bool slider = false,
               bool overbends = true, QList<HarpTuning> customTunings = {})
        : keys(keys)
        , tuningIndex(tuningIndex)
        , harpRegister(harpRegister)
        , slider(slider)
        , overbends(overbends)
        , customTunings(std::move(customTunings)) {}

    KeySelection keys;
    int tuningIndex = 0; // into harpTunings(), then on into customTunings
    HarpRegister harpRegister = HarpRegister::standard;
    bool slider = false;
    bool overbends = true;
    // The user's own tunings, counted after the built-in ones as the settings count them.
    QList<HarpTuning> customTunings;

    // The tuning the index names; the first one for an index that names none.
    const HarpTuning& tuning() const;
    TabHarp harp() const;
    // The written C reeds' distance to this harp's, in semitones.
    int pitchOffset() const;
    bool operator==(const TabSetting&) const = default;
};

enum class TabTransposeMode {
    // The same sounding notes on the target harp: the melody key stays, so the position
    // follows from the target harp key.
    keepNotes,
    // The same scale degrees in the target's melody key: the melody moves with the position
    // and harp key, by the octave that keeps the most notes on the target harp.
    keepDegrees,
};

struct TransposedTab {
    ParsedTab tab;     // the new tab; each token's text and column are those of text
    QString text;      // the new tab written in the style asked for
    TabSetting target; // with keepNotes, the position that keeps the melody key
    int semitones = 0; // how far the melody moved
    int marked = 0;    // notes the target lacks, written as [Bb3]
};

// Re-tabs source, read on from, for to. Every note is kept: one the target cannot play is
// marked with its name. Invalid tokens, which source should not have, stay as written.
TransposedTab transposeTab(const ParsedTab& source, const TabSetting& from, const TabSetting& to,
                           TabTransposeMode mode, TabStyle style);

// The tab of a melody on harp, one line, each note by TabHarp::cellsFor from the previous one;
// a note the harp lacks is marked.
ParsedTab tabForNotes(const QList<Pitch>& notes, const TabHarp& harp);

// The spelling of the notes of a tab in a melody key: that of its major scale.
QList<ScaleTone> tabSpelling(int melodyKey);

} // namespace reedwise
