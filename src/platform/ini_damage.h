#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace reedwise {

// Damage in an INI text, found in one pass with lines delimited exactly as QSettings delimits
// them: CR, LF and CRLF line ends, backslash continuations, quoted line breaks, whole-line
// comments and a leading UTF-8 BOM.
struct IniDamage {
    // A quote that never closes made its entry run to the end of the file, and it swallowed
    // at least one entry or group header: QSettings reads those as part of the value and says
    // nothing.
    bool swallowed = false;
    // A line QSettings reports as a format error: a group header without ']', or a line that
    // is neither an entry, a header nor a comment.
    bool malformed = false;
    // The text with each swallowing entry's first line made self-contained, so that QSettings
    // reads the swallowed entries again; that entry's key keeps its line's text literally.
    // Equal to the input when nothing was swallowed.
    QByteArray freed;

    bool found() const { return swallowed || malformed; }
};

IniDamage findIniDamage(QByteArrayView text);

} // namespace reedwise
