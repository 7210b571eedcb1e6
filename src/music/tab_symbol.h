#pragma once

#include "music/theory.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace reedwise {

// The two common ways of writing a blow: "4" and "+4". A draw is "-4" in both.
enum class TabStyle { plain, plus };

// One tab symbol as written, before it is looked up on a harp: a hole, blow or draw, and its
// marks. Bends are one ' per half step, an overbend is o, the slider is *.
//
// A valved bend (one reed bending on its own, its partner's slot closed by a valve) is
// written as the half-step bend it is with a v for the valve after it: 5'v, -8'v. Tab has no
// common sign of its own for it: the tab conventions we follow (harmonicatabs.net, "Diatonic
// Harmonica Techniques": plain ASCII, no letters that read as note names, ' per half step)
// leave it out, and the half-valving write-ups (bluesharmonica.com, "Two Half-Valving
// Strategies for Diatonic Harmonicas") describe it only as the isolated reed's half-step
// bend. The v keeps the bend readable as a bend and tells the player that it needs the
// valve; it is read only after a bend mark, so a word such as "4v" stays lyrics.
struct TabSymbol {
    int hole = 1; // as written, 1-based; may name a hole the harp lacks
    bool draw = false;
    int bends = 0;
    bool overbend = false;
    bool slide = false;
    bool valved = false; // a v after the bend marks

    enum class Form {
        notTab,    // ordinary text (lyrics)
        symbol,    // a symbol, whether the harp has it or not
        malformed, // a hole number with marks in an order or number no tab uses
    };
    struct Reading;
    // Accepts + or nothing for a blow, - or − for a draw; ', ′ or ’ for a bend, then v or V
    // for a valved one; o or O for an overbend; * or < for the slider, last.
    static Reading read(QStringView text);

    // The symbol of a diagram cell's hole (0-based) and row; valved for a valved bend.
    static TabSymbol of(int hole, const HarpRow& row, bool valved = false);
    // The diagram row this symbol names; none for marks no diagram row has (a bend with the
    // slider or an overbend, more than three half steps).
    std::optional<HarpRow> row() const;
    QString text(TabStyle style) const;

    bool operator==(const TabSymbol&) const = default;
};

struct TabSymbol::Reading {
    Form form = Form::notTab;
    TabSymbol symbol;
};

// The tab of a diagram cell.
QString tabSymbol(const HarpCell& cell, TabStyle style);

} // namespace reedwise
