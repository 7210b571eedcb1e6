#include "music/tab_text.h"

#include "music/errors.h"

#include <QRegularExpression>

namespace reedwise {

namespace {

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\u00a0';
}

bool isSign(QChar c) {
    return c == u'+' || c == u'-' || c == u'\u2212';
}

struct Reader {
    const TabHarp& harp;
    ParsedTab& tab;
    int line = 1;

    // One symbol or marked note at column; appends its note, or an error, and says which.
    bool symbol(QStringView text, int column, QList<TabNote>& notes) {
        if (const std::optional<Pitch> pitch = markedPitch(text)) {
            notes.append(TabNote{*pitch, std::nullopt});
            return true;
        }
        const TabSymbol::Reading reading = TabSymbol::read(text);
        if (reading.form != TabSymbol::Form::symbol) {
            fail(TabProblem::malformed, text, column);
            return false;
        }
        const auto found = harp.resolve(reading.symbol);
        if (const auto* problem = std::get_if<TabProblem>(&found)) {
            fail(*problem, text, column);
            return false;
        }
        const HarpCell& cell = std::get<HarpCell>(found);
        notes.append(TabNote{cell.pitch, cell});
        return true;
    }

    void fail(TabProblem problem, QStringView text, int column) {
        tab.errors.append(TabError{problem, text.toString(), line, column});
    }

    void add(TabToken::Kind kind, QStringView text, int column, QList<TabNote> notes = {}) {
        tab.tokens.append(TabToken{kind, text.toString(), line, column, std::move(notes)});
    }

    void word(QStringView text, int column) {
        if (TabSymbol::read(text).form == TabSymbol::Form::notTab && !markedPitch(text)) {
            add(TabToken::Kind::lyric, text, column);
            return;
        }
        QList<TabNote> notes;
        const bool ok = symbol(text, column, notes);
        add(ok ? TabToken::Kind::note : TabToken::Kind::invalid, text, column, notes);
    }

    // The members of a chord: split at spaces, and before a sign that follows a mark or digit.
    void chord(QStringView text, int column) {
        const QStringView inside = text.mid(1, text.size() - 2);
        bool ok = true;
        QList<TabNote> notes;
        qsizetype i = 0;
        while (i < inside.size()) {
            if (isSpace(inside[i])) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < inside.size() && !isSpace(inside[end]) && !isSign(inside[end])) {
                ++end;
            }
            ok = symbol(inside.mid(i, end - i), column + 1 + int(i), notes) && ok;
            i = end;
        }
        add(ok ? TabToken::Kind::chord : TabToken::Kind::invalid, text, column, notes);
    }

    static std::optional<Pitch> markedPitch(QStringView text) {
        static const QRegularExpression form(QStringLiteral("^\\[([A-G](?:#|b)?-?\\d+)\\]$"));
        const QRegularExpressionMatch match = form.match(text.toString());
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        try {
            return Pitch::parse(match.captured(1));
        } catch (const FormatError&) {
            return std::nullopt;
        }
    }

    void readLine(QStringView text) {
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            const int column = int(i) + 1;
            if (isSpace(c)) {
                ++i;
            } else if (c == u'|') {
                add(TabToken::Kind::bar, text.mid(i, 1), column);
                ++i;
            } else if (c == u'(') {
                const qsizetype close = text.indexOf(u')', i);
                if (close < 0) {
                    fail(TabProblem::unclosedChord, text.mid(i), column);
                    add(TabToken::Kind::invalid, text.mid(i), column);
                    return;
                }
                const QStringView group = text.mid(i, close - i + 1);
                if (std::any_of(group.begin(), group.end(),
                                [](QChar ch) { return ch.isDigit(); })) {
                    chord(group, column);
                } else {
                    add(TabToken::Kind::lyric, group, column);
                }
                i = close + 1;
            } else {
                qsizetype end = i + 1;
                while (end < text.size() && !isSpace(text[end]) && text[end] != u'|' &&
                       text[end] != u'(') {
                    ++end;
                }
                word(text.mid(i, end - i), column);
                i = end;
            }
        }
    }
};

// A tone of the spelling by its own name, any other note with a flat: the notes outside a key
// that tunes use most are its flattened degrees (blue notes).
QString noteName(Pitch pitch, const QList<ScaleTone>& tones) {
    for (const ScaleTone& tone : tones) {
        if (tone.pitchClass() == floorMod(pitch.midi(), 12)) {
            return pitch.nameWithOctave(tone.name());
        }
    }
    return pitch.nameWithOctave(pitch.name(false));
}

// A note or chord written by writeNote; any other token as written.
template <typename WriteNote> QString writtenNotes(const TabToken& token, WriteNote writeNote) {
    if (token.kind == TabToken::Kind::note) {
        return writeNote(token.notes.constFirst());
    }
    if (token.kind == TabToken::Kind::chord) {
        QStringList members;
        for (const TabNote& note : token.notes) {
            members.append(writeNote(note));
        }
        return u'(' + members.join(u' ') + u')';
    }
    return token.text;
}

template <typename Write> QString layout(const ParsedTab& tab, Write write) {
    QStringList lines(tab.lines);
    for (const TabToken& token : tab.tokens) {
        QString& out = lines[token.line - 1];
        if (!out.isEmpty()) {
            out += u' ';
        }
        out += write(token);
    }
    return lines.join(u'\n');
}

} // namespace

QList<int> ParsedTab::soundingTokens() const {
    QList<int> out;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TabToken::Kind::note || tokens[i].kind == TabToken::Kind::chord) {
            out.append(i);
        }
    }
    return out;
}

ParsedTab parseTab(QStringView text, const TabHarp& harp) {
    ParsedTab tab;
    Reader reader{harp, tab};
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        reader.readLine(line);
        ++reader.line;
    }
    tab.lines = reader.line - 1;
    return tab;
}

QString tabText(const ParsedTab& tab, TabStyle style, const QList<ScaleTone>& tones) {
    return layout(tab, [&](const TabToken& token) {
        return writtenNotes(token, [&](const TabNote& note) {
            return note.cell ? tabSymbol(*note.cell, style)
                             : u'[' + noteName(note.pitch, tones) + u']';
        });
    });
}

QString tabNotesText(const ParsedTab& tab, const QList<ScaleTone>& tones) {
    return layout(tab, [&](const TabToken& token) {
        return writtenNotes(token, [&](const TabNote& note) {
            const QString name = noteName(note.pitch, tones);
            return note.cell ? name : u'[' + name + u']';
        });
    });
}

} // namespace reedwise
