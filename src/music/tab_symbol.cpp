#include "music/tab_symbol.h"

namespace reedwise {

namespace {

bool isBendMark(QChar c) {
    return c == u'\'' || c == u'\u2032' || c == u'\u2019';
}

bool isOverbendMark(QChar c) {
    return c == u'o' || c == u'O';
}

bool isSlideMark(QChar c) {
    return c == u'*' || c == u'<';
}

bool isValveMark(QChar c) {
    return c == u'v' || c == u'V';
}

// Holes beyond any harp are all the same to the lookup; this keeps the number an int.
constexpr int tooManyHoles = 1000;

} // namespace

TabSymbol::Reading TabSymbol::read(QStringView text) {
    Reading reading;
    qsizetype i = 0;
    TabSymbol symbol;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'\u2212')) {
        symbol.draw = true;
        ++i;
    } else if (i < text.size() && text[i] == u'+') {
        ++i;
    }
    const qsizetype digitsStart = i;
    int hole = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        hole = std::min(hole * 10 + (text[i].unicode() - u'0'), tooManyHoles);
        ++i;
    }
    if (i == digitsStart) {
        return reading;
    }
    symbol.hole = hole;
    // Only mark characters may follow the hole; anything else is a word such as "3rd".
    // A v is a mark only once a bend mark has come ("5'v"); "4v" is a word.
    bool bent = false;
    for (qsizetype j = i; j < text.size(); ++j) {
        bent = bent || isBendMark(text[j]);
        if (!isBendMark(text[j]) && !isOverbendMark(text[j]) && !isSlideMark(text[j]) &&
            !(bent && isValveMark(text[j]))) {
            return reading;
        }
    }
    reading.symbol = symbol;
    reading.form = Form::malformed;
    while (i < text.size() && isBendMark(text[i])) {
        ++reading.symbol.bends;
        ++i;
    }
    if (i < text.size() && reading.symbol.bends > 0 && isValveMark(text[i])) {
        reading.symbol.valved = true;
        ++i;
    }
    if (i < text.size() && isOverbendMark(text[i])) {
        if (reading.symbol.bends > 0) {
            return reading;
        }
        reading.symbol.overbend = true;
        ++i;
    }
    if (i < text.size() && isSlideMark(text[i])) {
        reading.symbol.slide = true;
        ++i;
    }
    if (i == text.size()) {
        reading.form = Form::symbol;
    }
    return reading;
}

TabSymbol TabSymbol::of(int hole, const HarpRow& row, bool valved) {
    TabSymbol symbol;
    symbol.hole = hole + 1;
    symbol.valved =
        valved && (row.technique == Technique::blowBend || row.technique == Technique::drawBend);
    switch (row.technique) {
    case Technique::blow:
        break;
    case Technique::draw:
        symbol.draw = true;
        break;
    case Technique::blowBend:
        symbol.bends = row.steps;
        break;
    case Technique::drawBend:
        symbol.draw = true;
        symbol.bends = row.steps;
        break;
    case Technique::overblow:
        symbol.overbend = true;
        break;
    case Technique::overdraw:
        symbol.draw = true;
        symbol.overbend = true;
        break;
    case Technique::sliderBlow:
        symbol.slide = true;
        break;
    case Technique::sliderDraw:
        symbol.draw = true;
        symbol.slide = true;
        break;
    }
    return symbol;
}

std::optional<HarpRow> TabSymbol::row() const {
    if (slide) {
        if (bends > 0 || overbend) {
            return std::nullopt;
        }
        return HarpRow{draw ? Technique::sliderDraw : Technique::sliderBlow, 0};
    }
    if (overbend) {
        return HarpRow{draw ? Technique::overdraw : Technique::overblow, 0};
    }
    if (bends > 3) {
        return std::nullopt;
    }
    if (bends > 0) {
        return HarpRow{draw ? Technique::drawBend : Technique::blowBend, bends};
    }
    return HarpRow{draw ? Technique::draw : Technique::blow, 0};
}

QString TabSymbol::text(TabStyle style) const {
    QString out;
    if (draw) {
        out += u'-';
    } else if (style == TabStyle::plus) {
        out += u'+';
    }
    out += QString::number(hole);
    out += QString(bends, u'\'');
    if (valved) {
        out += u'v';
    }
    if (overbend) {
        out += u'o';
    }
    if (slide) {
        out += u'*';
    }
    return out;
}

QString tabSymbol(const HarpCell& cell, TabStyle style) {
    return TabSymbol::of(cell.hole, cell.row, cell.valved).text(style);
}

} // namespace reedwise
