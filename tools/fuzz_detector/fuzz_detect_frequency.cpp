// libFuzzer target for the pitch detector: any bytes at any rate give a detectable frequency
// or none, and the same answer as the plain algorithm. Build and run: see build.sh.
#include "bendometer/pitch_detection.h"
#include "direct_yin.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    std::int32_t rawRate = 0;
    std::memcpy(&rawRate, data, 4);
    const auto* rest = reinterpret_cast<const char*>(data + 4);
    const auto restSize = qsizetype(size - 4);

    int rate = rawRate;
    QByteArray pcm(rest, restSize);
    // Half of the inputs become whole frames at an everyday rate, so that the analysis runs.
    if (data[0] & 1) {
        rate = 7990 + int(std::uint32_t(rawRate) >> 1) % 42011;
        const qsizetype frame = 2 * qsizetype(std::ceil(double(rate) * 2048.0 / 24000.0));
        if (restSize == 0)
            pcm = QByteArray(frame, '\0');
        while (pcm.size() < frame)
            pcm += pcm.left(frame - pcm.size());
        pcm.truncate(frame);
    }

    const auto fast = reedwise::detectFrequency(pcm, rate);
    if (fast && !reedwise::isDetectableFrequency(*fast))
        std::abort();
    // The plain algorithm costs a hundred times more; compare where it stays quick.
    if (rate > 16000)
        return 0;
    const auto direct = reedwise::test::directDetectFrequency(pcm, rate);
    // Also with every lag from the FFT, the path a frame takes when it cannot stop early.
    const auto fftFirst = reedwise::traceDetection(pcm, rate, 0).frequency;
    for (const auto& answer : {fast, fftFirst}) {
        if (answer.has_value() != direct.has_value())
            std::abort();
        if (answer && std::abs(*answer - *direct) > 1e-9 * *direct)
            std::abort();
    }
    return 0;
}
