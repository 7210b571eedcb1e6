#include "music/tab_transposition.h"

#include <cstdlib>
#include <tuple>

namespace reedwise {

namespace {

int registerOffset(HarpRegister reg) {
    return 12 * (int(reg) - 1);
}

// The note on harp after previousHole, or the note marked when harp lacks it.
TabNote place(Pitch pitch, const TabHarp& harp, std::optional<int>& previousHole) {
    const QList<HarpCell> cells = harp.cellsFor(pitch, previousHole);
    if (cells.isEmpty()) {
        return TabNote{pitch, std::nullopt};
    }
    previousHole = cells.constFirst().hole;
    return TabNote{pitch, cells.constFirst()};
}

// The octave of the degree shift that keeps the most notes on harp; then the one with the
// fewest bends and overbends; then the one nearest to the harps' own distance, so that an
// unchanged melody keeps its holes.
int degreeShift(const ParsedTab& source, const TabSetting& from, const TabSetting& to,
                const TabHarp& harp) {
    const int base = floorMod(to.keys.melodyKey() - from.keys.melodyKey(), 12);
    const int wanted = to.pitchOffset() - from.pitchOffset();
    int best = base;
    std::tuple<int, int, int, int> bestKey;
    for (int octave = -4; octave <= 4; ++octave) {
        const int shift = base + 12 * octave;
        int playable = 0;
        int effort = 0;
        for (const TabToken& token : source.tokens) {
            if (token.kind != TabToken::Kind::note && token.kind != TabToken::Kind::chord) {
                continue;
            }
            for (const TabNote& note : token.notes) {
                if (const std::optional<int> e = harp.effort(Pitch(note.pitch.midi() + shift))) {
                    ++playable;
                    effort += *e;
                }
            }
        }
        const std::tuple key{-playable, effort, std::abs(shift - wanted), shift};
        if (octave == -4 || key < bestKey) {
            bestKey = key;
            best = shift;
        }
    }
    return best;
}

std::optional<int> firstHole(const ParsedTab& tab) {
    for (const TabToken& token : tab.tokens) {
        for (const TabNote& note : token.notes) {
            if (note.cell) {
                return note.cell->hole;
            }
        }
    }
    return std::nullopt;
}

// Sets every token's column to where it stands in the text written by tabText.
void placeColumns(ParsedTab& tab, TabStyle style, const QList<ScaleTone>& tones) {
    QList<int> next(tab.lines, 1);
    for (TabToken& token : tab.tokens) {
        ParsedTab one;
        one.lines = 1;
        one.tokens = {token};
        one.tokens.front().line = 1;
        token.text = tabText(one, style, tones);
        int& column = next[token.line - 1];
        token.column = column;
        column += int(token.text.size()) + 1;
    }
}

} // namespace

const HarpTuning& TabSetting::tuning() const {
    const QList<HarpTuning>& builtIn = harpTunings();
    if (tuningIndex >= 0 && tuningIndex < builtIn.size()) {
        return builtIn[tuningIndex];
    }
    const qsizetype custom = qsizetype(tuningIndex) - builtIn.size();
    return custom >= 0 && custom < customTunings.size() ? customTunings[custom]
                                                        : builtIn.constFirst();
}

TabHarp TabSetting::harp() const {
    return TabHarp(keys.harpKey(), harpRegister, tuning(), slider, overbends);
}

int TabSetting::pitchOffset() const {
    const int key = keys.harpKey();
    return key - (key > 6 ? 12 : 0) + registerOffset(harpRegister);
}

QList<ScaleTone> tabSpelling(int melodyKey) {
    return scaleDefinitions().constFirst().tones(melodyKey);
}

TransposedTab transposeTab(const ParsedTab& source, const TabSetting& from, const TabSetting& to,
                           TabTransposeMode mode, TabStyle style) {
    TransposedTab out;
    out.target = to;
    if (mode == TabTransposeMode::keepNotes) {
        out.target.keys = to.keys.withMelodyKey(from.keys.melodyKey());
    }
    const TabHarp harp = out.target.harp();
    out.semitones = mode == TabTransposeMode::keepDegrees ? degreeShift(source, from, to, harp) : 0;
    out.tab.lines = source.lines;
    // The tune starts where the source starts, as far as the target allows.
    std::optional<int> previousHole = firstHole(source);
    for (const TabToken& token : source.tokens) {
        TabToken moved = token;
        if (token.kind == TabToken::Kind::note || token.kind == TabToken::Kind::chord) {
            for (TabNote& note : moved.notes) {
                note = place(Pitch(note.pitch.midi() + out.semitones), harp, previousHole);
                out.marked += note.cell ? 0 : 1;
            }
        }
        out.tab.tokens.append(moved);
    }
    const QList<ScaleTone> tones = tabSpelling(out.target.keys.melodyKey());
    placeColumns(out.tab, style, tones);
    out.text = tabText(out.tab, style, tones);
    return out;
}

ParsedTab tabForNotes(const QList<Pitch>& notes, const TabHarp& harp) {
    ParsedTab tab;
    tab.lines = 1;
    std::optional<int> previousHole;
    for (const Pitch pitch : notes) {
        TabToken token;
        token.kind = TabToken::Kind::note;
        token.notes = {place(pitch, harp, previousHole)};
        tab.tokens.append(token);
    }
    placeColumns(tab, TabStyle::plain, {});
    return tab;
}

} // namespace reedwise
