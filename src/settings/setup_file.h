#pragma once

#include "music/tuning_file.h"
#include "settings/app_settings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace reedwise {

// A setup to share (a .reedwise.json file, version 1): the harp key, tuning, register,
// position, scale and display switches of a selection, with the whole tuning inside when it
// is one of the user's own:
//
//   {"kind": "reedwise-setup", "version": 1, "harpKey": 9, "position": 2,
//    "tuning": "half-valved-richter", "scale": "blues", "register": "standard",
//    "bends": true, "overbends": false, "slider": false, "numbers": false,
//    "onlyScale": false, "customTuning": {…a tuning file…}}
//
// The members are those of the stored settings; the language, volume, tempo and A4 reference
// are the receiver's own and are not shared.

constexpr int setupFileVersion = 1;

struct SetupFileResult {
    // The receiver's settings with the setup applied; its tuning, when custom, is among their
    // customTunings.
    std::optional<AppSettings> settings;
    // The custom tuning the file carries, for the receiver to keep.
    std::optional<HarpTuning> tuning;
    std::optional<TuningFileError> error;
};

// Reads a setup over the receiver's settings. Every member given must be valid: a bad one
// refuses the whole setup with a message naming it. A member left out keeps the receiver's
// value. A custom tuning whose id the receiver already has for another tuning is refused.
// Never throws.
SetupFileResult readSetupFile(const QByteArray& text, const QString& fileName,
                              const AppSettings& receiver);
// Reads the file at path the same way (at most maxTuningFileBytes).
SetupFileResult readSetupPath(const QString& path, const AppSettings& receiver);

QByteArray setupFileText(const AppSettings& settings);

} // namespace reedwise
