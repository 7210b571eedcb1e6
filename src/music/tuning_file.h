#pragma once

#include "music/theory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace reedwise {

// A tuning of the user's own, one JSON file each (schema version 1):
//
//   {"version": 1, "id": "half-valved-richter",
//    "names": {"en": "Half-valved Richter", "ru": "…"},
//    "holes": 10, "blow": ["C4", …], "draw": ["D4", …],
//    "slider": {"blow": […], "draw": […]},               optional
//    "valves": {"blow": [false, …], "draw": [true, …]}}  optional
//
// Reeds are written for a harp in C in the standard register, as the built-in tunings are.
// Members not named here are ignored, so that a later version can add some.

constexpr int tuningFileVersion = 1;
constexpr int minTuningHoles = 1;
constexpr int maxTuningHoles = 24;
// Every key and register moves a reed by −17..+18 semitones, and bends, overbends and the
// slider by up to three more; reeds within C1..C8 keep every note within MIDI.
constexpr int lowestTuningReed = 24;
constexpr int highestTuningReed = 108;
// Far above any tuning; a larger file is refused unread.
constexpr qint64 maxTuningFileBytes = 1 << 20;

// Why one tuning file was left out. reason is an English source text marked
// QT_TRANSLATE_NOOP("Reedwise", …) with %1, %2 filled from args after translation; field is
// the member concerned ("blow[3]"), empty when the file as a whole is at fault.
struct TuningFileError {
    QString file;
    QString field;
    const char* reason = "";
    QStringList args;
};

struct TuningFileResult {
    std::optional<HarpTuning> tuning;
    std::optional<TuningFileError> error;
};

// Reads one file's text; fileName only goes into the error. Never throws.
TuningFileResult readTuningFile(const QByteArray& text, const QString& fileName);

// The file text of a tuning; names() are written, or {"en": displayName} when it has none.
QByteArray tuningFileText(const HarpTuning& tuning);

// An id a file may carry: lower-case letters and digits, single hyphens between them.
bool isValidTuningId(const QString& id);

// The custom tunings of a folder: every *.json file in file-name order, each readable one that
// does not reuse a built-in's or an earlier file's id. Never throws.
struct TuningLibrary {
    QList<HarpTuning> tunings;
    QStringList files; // the file of each tuning, same order
    QList<TuningFileError> errors;
};
TuningLibrary loadTuningFolder(const QString& folder);

// Reads one file from disk the way loadTuningFolder does, without the id checks.
TuningFileResult readTuningPath(const QString& path);

// AppDataLocation/tunings.
QString userTuningFolder();

} // namespace reedwise
