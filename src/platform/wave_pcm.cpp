/*
 * Turns the bytes of a WAV file into mono float samples. Decoding walks the chunks in file order,
 * remembers the format from "fmt " and returns at the first "data" chunk, so the format has to
 * come first. Other chunks are skipped by their size, and each way to fail ends in an
 * OperationError.
 */
#include "platform/wave_pcm.h"

#include "services/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace reedwise {

namespace {

QString damaged(const QString& name) {
    return QStringLiteral("The sound file \"%1\" is damaged.").arg(name);
}

} // namespace

std::vector<float> WavePcm::decode(const QByteArray& bytes, int rate, const QString& name) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        throw OperationError(damaged(name));
    }
    const char* p = bytes.constData();
    qsizetype at = 12;
    int channels = 0;
    int bits = 0;
    quint32 fileRate = 0;
    bool pcm = false;
    // A chunk header takes 8 bytes, so a shorter rest ends the walk.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(p + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) {
                throw OperationError(damaged(name));
            }
            pcm = qFromLittleEndian<quint16>(p + body) == 1;
            channels = qFromLittleEndian<quint16>(p + body + 2);
            fileRate = qFromLittleEndian<quint32>(p + body + 4);
            bits = qFromLittleEndian<quint16>(p + body + 14);
        } else if (id == "data") {
            // `pcm` is still false when no "fmt " chunk came before, so that case is refused here
            // too.
            if (!pcm || bits != 16 || (channels != 1 && channels != 2) ||
                fileRate != quint32(rate)) {
                throw OperationError(
                    QStringLiteral("The sound file \"%1\" has an unsupported format.").arg(name));
            }
            if (qsizetype(size) > bytes.size() - body) {
                throw OperationError(damaged(name)); // cut short
            }
            // A frame takes 2 bytes per channel and an incomplete last one is dropped: 10 bytes of
            // stereo give 2 frames.
            const qsizetype frames = qsizetype(size) / (2 * channels);
            std::vector<float> samples(std::size_t(frames), 0.0f);
            for (qsizetype i = 0; i < frames; ++i) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    sum += float(qFromLittleEndian<qint16>(p + body + 2 * (i * channels + c)));
                }
                // Dividing by the channel count as well averages stereo: 16384 and 0 give 16384 /
                // 65536 = 0.25.
                samples[std::size_t(i)] = sum / (32768.0f * float(channels));
            }
            return samples;
        }
        // Chunks are padded to an even length that the size leaves out: after a size of 5 the next
        // header is 6 bytes on.
        at = body + qsizetype(size) + (size & 1);
    }
    throw OperationError(damaged(name));
}

// A directory counts as missing. That error shows the whole path, while errors from decode() show
// only the file name.
std::vector<float> WavePcm::load(const QString& filePath, int rate) {
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly)) {
        throw OperationError(QStringLiteral("There is no sound file \"%1\".").arg(filePath));
    }
    return decode(file.readAll(), rate, QFileInfo(filePath).fileName());
}

} // namespace reedwise
