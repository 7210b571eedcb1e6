#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace reedwise::test {

// Runs a helper program (xdotool, xprop, ...) to its end and gives its trimmed standard
// output; empty when it does not end within 30 s.
inline QString runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace reedwise::test
