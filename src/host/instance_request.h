#pragma once

#include <QByteArray>
#include <QString>

namespace reedwise {

// What a later start asks of the running instance, as one line on the instance socket:
// "activate\n" raises the window (what every start has sent since the guard began), and
// "open " + the percent-encoded bytes of an absolute path + "\n" raises it and opens that
// setup file. The path travels as bytes, encoded so that no byte of it (a newline, a space)
// can end the line or be taken for anything but a name.
struct InstanceRequest {
    enum class Kind { activate, openSetup, invalid };

    Kind kind = Kind::invalid;
    QString path; // openSetup only: an absolute path

    // The line for a start with setupPath (absolute), or a plain "activate" when it is empty.
    static QByteArray line(const QString& setupPath = QString());
    // Reads one received line (its '\n' included); anything not exactly as line() writes it
    // is invalid.
    static InstanceRequest parse(const QByteArray& line);

    // Longer than any valid line: the listener stops reading a connection past this.
    static constexpr qsizetype maxLineBytes = 16 * 1024;
};

// The listener's answer once it has taken a valid request.
inline constexpr char instanceReply[] = "activated\n";

} // namespace reedwise
