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
struct TabSymbol {
    int hole = 1; // as written, 1-based; may name a hole the harp lacks
    bool draw = false;
    int bends = 0;
    bool overbend = false;
    bool slide = false;

    enum class Form {
        notTab,    // ordinary text (lyrics)
        symbol,    // a symbol, whether the harp has it or not
        malformed, // a hole number with marks in an order or number no tab uses
    };
    struct Reading;
    // Accepts + or nothing for a blow, - or − for a draw; ', ′ or ’ for a bend; o or O for an
    // overbend; * or < for the slider, last.
    static Reading read(QStringView text);

    // The symbol of a diagram cell's hole (0-based) and row.
    static TabSymbol of(int hole, const HarpRow& row);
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
