#pragma once

#include <QString>

class QObject;

namespace reedwise {

// A part of the program built as a library of its own and opened on first use, so that the
// libraries it needs are not loaded at start.

// The module's file, found from the running program's own folder alone, never from the
// environment or the working folder: the module folder beside the program's libraries, or,
// for a program in the build tree without one, the build's module folder.
QString programModulePath(const QString& fileName);

// The module's root object, or null, with the reason in why, when the file is missing, does
// not load (a library it needs is missing) or is not a module of this build. Opened once and
// never closed: what it made may live as long as the process.
QObject* loadProgramModule(const QString& path, QString* why = nullptr);

} // namespace reedwise
