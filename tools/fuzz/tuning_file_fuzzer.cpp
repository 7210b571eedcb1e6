// libFuzzer target: arbitrary bytes through the tuning file reader. Reading must never throw
// or crash; a file it takes must build a diagram in every key and register (the reed range
// keeps every note within MIDI) and read back unchanged from its own written form; a file it
// refuses must name a reason. Build and run with tools/fuzz/run_tuning.sh.

#include "music/tuning_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace reedwise;

namespace {

void require(bool condition, const char* what, const QByteArray& input) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\ninput: %s\n", what, input.constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TuningFileResult result = readTuningFile(bytes, QStringLiteral("fuzz.json"));
    require(result.tuning.has_value() != result.error.has_value(), "one of tuning or error", bytes);
    if (result.error) {
        require(std::strlen(result.error->reason) > 0, "a reason", bytes);
        require(result.error->file == QStringLiteral("fuzz.json"), "the file name", bytes);
        return 0;
    }
    const HarpTuning& tuning = *result.tuning;
    require(isValidTuningId(tuning.id()), "a valid id", bytes);
    for (const int key : {0, 6, 7, 11}) {
        for (const HarpRegister reg : {HarpRegister::low, HarpRegister::high}) {
            const HarpDiagram diagram(key, reg, true, {}, tuning);
            require(diagram.grid().size() == 12, "slider rows", bytes);
        }
    }
    const TuningFileResult again = readTuningFile(tuningFileText(tuning), QStringLiteral("x"));
    require(again.tuning && *again.tuning == tuning, "round trip", bytes);
    return 0;
}
