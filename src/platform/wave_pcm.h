#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace reedwise {

// The samples of a PCM WAV file as floats in -1..1, decoded once so that playing them is only
// mixing.
struct WavePcm {
    // Mono or stereo (averaged) 16-bit PCM at `rate`; throws OperationError naming `name` for
    // anything else, a header that promises more data than there is included.
    static std::vector<float> decode(const QByteArray& bytes, int rate, const QString& name);
    // Reads and decodes the file; throws OperationError when it is missing or unreadable.
    static std::vector<float> load(const QString& filePath, int rate);
};

} // namespace reedwise
