#include "platform/qt_microphone_recorder.h"

#include <QTest>
#include <QtEndian>

using namespace reedwise;

namespace {

QAudioFormat format(int channels, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat f;
    f.setSampleRate(48000);
    f.setChannelCount(channels);
    f.setSampleFormat(sampleFormat);
    return f;
}

QList<qint16> samples(const QByteArray& pcm) {
    QList<qint16> out;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        out << qFromLittleEndian<qint16>(pcm.constData() + i);
    return out;
}

template <typename T> QByteArray bytes(std::initializer_list<T> values) {
    QByteArray out;
    for (T v : values) {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out.append(b, sizeof(T));
    }
    return out;
}

} // namespace

// The conversion of what a device gives into the mono signed 16-bit the input cuts.
class TestQtMicrophoneRecorder : public QObject {
    Q_OBJECT
private slots:
    void monoInt16PassesThrough();
    void stereoFloatIsAveragedAndClipped();
    void unsignedBytesAndWideIntegers();
};

void TestQtMicrophoneRecorder::monoInt16PassesThrough() {
    const QByteArray pcm = bytes<qint16>({1, -2, 32767, -32768});
    QCOMPARE(QtMicrophoneRecorder::toMonoInt16(pcm, format(1, QAudioFormat::Int16)), pcm);
    // A trailing odd byte is not a sample.
    QCOMPARE(QtMicrophoneRecorder::toMonoInt16(pcm + 'x', format(1, QAudioFormat::Int16)), pcm);
}

void TestQtMicrophoneRecorder::stereoFloatIsAveragedAndClipped() {
    const QByteArray pcm = bytes<float>({0.5f, -0.5f, 0.5f, 0.25f, 3.0f, 3.0f, -1.0f, -1.0f, 0.1f});
    QCOMPARE(samples(QtMicrophoneRecorder::toMonoInt16(pcm, format(2, QAudioFormat::Float))),
             QList<qint16>({0, 12288, 32767, -32768})); // the odd last value is half a frame
}

void TestQtMicrophoneRecorder::unsignedBytesAndWideIntegers() {
    QCOMPARE(samples(QtMicrophoneRecorder::toMonoInt16(QByteArray("\x80\xc0\x00", 3),
                                                       format(1, QAudioFormat::UInt8))),
             QList<qint16>({0, 16384, -32768}));
    QCOMPARE(samples(QtMicrophoneRecorder::toMonoInt16(bytes<qint32>({1 << 30, -(1 << 30)}),
                                                       format(1, QAudioFormat::Int32))),
             QList<qint16>({16384, -16384}));
}

QTEST_GUILESS_MAIN(TestQtMicrophoneRecorder)
#include "test_qt_microphone_recorder.moc"
