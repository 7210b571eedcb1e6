#include "platform/ini_damage.h"

#include <vector>

namespace reedwise {

namespace {

bool isBreak(char c) {
    return c == '\n' || c == '\r';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || isBreak(c);
}

// One logical line of QSettings' INI reader: an entry or a group header, running to a line
// break or ';' outside quotes; a backslash takes the next character (and a CRLF or LFCR pair
// as one); a ';' that starts a line makes the whole physical line a comment.
struct Entry {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
    bool quoteOpen = false;
};

bool nextEntry(QByteArrayView text, qsizetype& pos, Entry& entry) {
    const qsizetype size = text.size();
    qsizetype start = pos;
    while (start < size && isBlank(text[start]))
        ++start;
    bool quoted = false;
    qsizetype equals = -1;
    qsizetype i = start;
    while (i < size) {
        const char c = text[i++];
        if (c == '=') {
            if (!quoted && equals < 0)
                equals = i - 1;
        } else if (isBreak(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = text[i++];
                if (i < size && isBreak(escaped) && isBreak(text[i]) && text[i] != escaped)
                    ++i;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && !isBreak(text[i]))
                    ++i;
                while (i < size && isBlank(text[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    pos = i;
    entry = {start, i, equals, quoted};
    return i > start;
}

// The first physical line of an entry whose quote never closes, as a line that QSettings
// reads on its own: a header without quotes, or the key with the line's text as a quoted
// literal. A line without '=' is dropped.
QByteArray selfContained(QByteArrayView line) {
    QByteArray out;
    const auto keyPart = [&out](QByteArrayView part) {
        for (const char c : part) {
            if (c == '"')
                out += "%22";
            else if (c == ';')
                out += "%3B";
            else if (c == '\\')
                out += '/';
            else
                out += c;
        }
    };
    if (line.startsWith('[')) {
        keyPart(line);
        return out;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return out;
    keyPart(line.first(equals));
    out += "=\"";
    for (const char c : line.sliced(equals + 1)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

struct Patch {
    qsizetype from;
    qsizetype to;
    QByteArray replacement;
};

} // namespace

IniDamage findIniDamage(QByteArrayView text) {
    const qsizetype bom = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    const QByteArrayView body = text.sliced(bom);

    IniDamage result;
    // A patch counts only once an entry or header after it shows what it swallowed; until
    // then, what is read after it is what QSettings reads as the open value.
    std::vector<Patch> confirmed;
    std::vector<Patch> pending;
    bool malformedAfterPending = false;
    qsizetype pos = 0;
    Entry entry;
    while (nextEntry(body, pos, entry)) {
        const QByteArrayView line = body.sliced(entry.start, entry.end - entry.start);
        const bool header = line.startsWith('[');
        if (entry.equals >= 0 || header) {
            confirmed.insert(confirmed.end(), pending.begin(), pending.end());
            pending.clear();
            result.malformed = result.malformed || malformedAfterPending;
            malformedAfterPending = false;
        }
        if ((header && !line.contains(']')) || (!header && entry.equals < 0))
            (pending.empty() ? result.malformed : malformedAfterPending) = true;
        if (!entry.quoteOpen)
            continue;
        qsizetype lineEnd = entry.start;
        while (lineEnd < entry.end && !isBreak(body[lineEnd]))
            ++lineEnd;
        if (lineEnd == entry.end)
            continue;
        pending.push_back(
            {entry.start, lineEnd, selfContained(body.sliced(entry.start, lineEnd - entry.start))});
        // Read on from its line's end as QSettings would without the quote.
        pos = lineEnd;
    }

    result.swallowed = !confirmed.empty();
    if (!result.swallowed) {
        result.freed = text.toByteArray();
        return result;
    }
    result.freed = text.first(bom).toByteArray();
    result.freed.reserve(text.size() + 64);
    qsizetype copied = 0;
    for (const Patch& patch : confirmed) {
        result.freed += body.sliced(copied, patch.from - copied);
        result.freed += patch.replacement;
        copied = patch.to;
    }
    result.freed += body.sliced(copied);
    return result;
}

} // namespace reedwise
