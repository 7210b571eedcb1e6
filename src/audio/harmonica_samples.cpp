#include "audio/harmonica_samples.h"

#include "music/errors.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reedwise {

namespace {

constexpr int loopSearchStart = 4480; // 0.14 s: past the attack
constexpr double loopMaxSeconds = 0.55;
constexpr double loopTailMargin = 0.16;
constexpr int maxCrossFade = 640;
constexpr int riseSamples = 160;  // 5 ms
constexpr int fallSamples = 2400; // 75 ms

// Re-pitched source samples, read by linear interpolation.
class Resampler {
public:
    Resampler(const QByteArray& recording, double step)
        : m_data(reinterpret_cast<const uchar*>(recording.constData()) +
                 HarmonicaSamples::headerSize)
        , m_count(std::max<qsizetype>(0, (recording.size() - HarmonicaSamples::headerSize) / 2))
        , m_step(step) {}

    qsizetype sourceCount() const { return m_count; }

    double sampleAt(qint64 k) const {
        const double x = double(k) * m_step;
        const double c = std::floor(x);
        if (c < 0 || c + 1 >= double(m_count)) {
            return 0;
        }
        const auto index = qsizetype(c);
        const double a = source(index);
        const double b = source(index + 1);
        return a + (b - a) * (x - c);
    }

private:
    double source(qsizetype index) const { return qFromLittleEndian<qint16>(m_data + 2 * index); }

    const uchar* m_data;
    qsizetype m_count;
    double m_step;
};

void putLe32(char* at, quint32 value) {
    qToLittleEndian<quint32>(value, at);
}
void putLe16(char* at, quint16 value) {
    qToLittleEndian<quint16>(value, at);
}

// A canonical header whose data size promises more bytes than the file holds means the
// file was cut short: refuse it rather than play a clipped note.
void checkRecording(int midi, const QByteArray& bytes) {
    if (bytes.size() < HarmonicaSamples::headerSize + 4) {
        throw OperationError(
            QStringLiteral("The harmonica recording %1 is damaged: it holds no sound.").arg(midi));
    }
    if (bytes.startsWith("RIFF") && std::memcmp(bytes.constData() + 36, "data", 4) == 0) {
        const auto declared = qFromLittleEndian<quint32>(bytes.constData() + 40);
        if (qint64(declared) > qint64(bytes.size()) - HarmonicaSamples::headerSize) {
            throw OperationError(
                QStringLiteral(
                    "The harmonica recording %1 is cut short: %2 bytes of sound instead of %3.")
                    .arg(midi)
                    .arg(bytes.size() - HarmonicaSamples::headerSize)
                    .arg(declared));
        }
    }
}

QCoro::Task<QByteArray> loadChecked(HarmonicaSamples::Loader loader, int midi) {
    QByteArray bytes = co_await loader(midi);
    checkRecording(midi, bytes);
    co_return bytes;
}

} // namespace

HarmonicaSamples::HarmonicaSamples()
    : HarmonicaSamples(&HarmonicaSamples::loadResource) {}

HarmonicaSamples::HarmonicaSamples(Loader loader)
    : m_loader(std::move(loader)) {}

const HarmonicaRecording& HarmonicaSamples::recordingFor(int midi) {
    const HarmonicaRecording* best = &recordingTable.front();
    for (const auto& recording : recordingTable) {
        // Strictly nearer only: on a tie the earlier (lower) entry stays.
        if (std::abs(recording.midi - midi) < std::abs(best->midi - midi)) {
            best = &recording;
        }
    }
    return *best;
}

QString HarmonicaSamples::resourcePath(int midi) {
    return QStringLiteral(":/assets/harmonica/%1.wav").arg(midi);
}

QCoro::Task<QByteArray> HarmonicaSamples::loadResource(int midi) {
    QFile file(resourcePath(midi));
    if (!file.open(QIODevice::ReadOnly)) {
        throw OperationError(QStringLiteral("Could not open the harmonica recording %1: %2.")
                                 .arg(midi)
                                 .arg(file.errorString()));
    }
    co_return file.readAll();
}

QByteArray HarmonicaSamples::waveHeader(int sampleCount) {
    const auto dataBytes = quint32(2 * sampleCount);
    QByteArray header(headerSize, '\0');
    char* h = header.data();
    std::memcpy(h, "RIFF", 4);
    putLe32(h + 4, dataBytes + 36);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);
    putLe16(h + 22, 1);
    putLe32(h + 24, sampleRate);
    putLe32(h + 28, 2 * sampleRate);
    putLe16(h + 32, 2);
    putLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putLe32(h + 40, dataBytes);
    return header;
}

ToneLayout HarmonicaSamples::layout(Pitch pitch, bool sustain, const QByteArray& recording) {
    const double frequency = pitch.frequency();
    ToneLayout result;
    result.step = frequency / recordingFor(pitch.midi()).measuredFrequency;
    const Resampler resampler(recording, result.step);
    const auto sourceCount = resampler.sourceCount();

    if (!sustain) {
        const double fit = std::ceil(double(sourceCount - 1) / result.step);
        result.sampleCount = int(std::clamp(fit, 0.0, double(maxShortSamples)));
        return result;
    }

    result.period = int(std::ceil(sampleRate / frequency));
    result.start = loopSearchStart + result.period;
    for (int i = loopSearchStart; i < loopSearchStart + result.period; ++i) {
        if (resampler.sampleAt(i - 1) <= 0 && resampler.sampleAt(i) > 0) {
            result.start = i;
            break;
        }
    }
    const double seconds =
        std::min(double(sourceCount) / (result.step * sampleRate) - loopTailMargin, loopMaxSeconds);
    result.periods = std::max(1, int(std::floor(seconds * frequency)));
    result.sampleCount = int(std::round(result.periods * sampleRate / frequency));
    result.crossFade = std::min(result.sampleCount / 2, maxCrossFade);
    return result;
}

QCoro::Task<QByteArray> HarmonicaSamples::wave(Pitch pitch, bool sustain) {
    // Beyond the MIDI range a loop period would run to millions of samples.
    if (pitch.midi() < 0 || pitch.midi() > 127) {
        throw RangeError(pitch.midi(), 0, 127, QStringLiteral("midi"));
    }
    const int midi = recordingFor(pitch.midi()).midi;
    auto found = m_recordings.find(midi);
    if (found == m_recordings.end()) {
        found =
            m_recordings.emplace(midi, SharedTask<QByteArray>(loadChecked(m_loader, midi))).first;
    }
    // A copy: the load outlives this object if it goes away meanwhile; nothing below touches it.
    const SharedTask<QByteArray> load = found->second;
    const QByteArray recording = co_await load;

    const ToneLayout shape = layout(pitch, sustain, recording);
    const Resampler resampler(recording, shape.step);
    const int n = shape.sampleCount;
    QByteArray out = waveHeader(n);
    out.resize(headerSize + 2 * qsizetype(n));
    auto* samples = reinterpret_cast<uchar*>(out.data()) + headerSize;
    const int fadeFrom = n - shape.crossFade;
    for (int j = 0; j < n; ++j) {
        double v = resampler.sampleAt(qint64(shape.start) + j);
        if (sustain) {
            if (j >= fadeFrom) {
                // Fade into the sound just before the loop start, so the jump back is seamless.
                const double w = double(j - fadeFrom + 1) / shape.crossFade;
                v = v * (1 - w) + resampler.sampleAt(qint64(shape.start) + j - n) * w;
            }
        } else {
            const double rise = std::min(double(j) / riseSamples, 1.0);
            const double fall = std::min(double(n - j - 1) / fallSamples, 1.0);
            v = v * rise * fall;
        }
        const double rounded = std::clamp(std::round(v), -32768.0, 32767.0);
        qToLittleEndian<qint16>(qint16(rounded), samples + 2 * j);
    }
    co_return out;
}

} // namespace reedwise
