#pragma once

#include <aubio/aubio.h>

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace reedwise::bench {

// One aubio pitch method run over whole frames (hop = frame), fed the same 16-bit frames
// as our detector. aubio answers 0 Hz when it hears no pitch.
class AubioDetector {
public:
    AubioDetector(const char* method, int frameSamples, int sampleRate)
        : m_pitch(new_aubio_pitch(method, uint_t(frameSamples), uint_t(frameSamples),
                                  uint_t(sampleRate)))
        , m_in(new_fvec(uint_t(frameSamples)))
        , m_out(new_fvec(1))
        , m_samples(frameSamples) {
        if (!m_pitch)
            throw std::runtime_error(std::string("aubio refused ") + method);
        aubio_pitch_set_unit(m_pitch, "Hz");
    }
    ~AubioDetector() {
        del_aubio_pitch(m_pitch);
        del_fvec(m_in);
        del_fvec(m_out);
    }
    AubioDetector(const AubioDetector&) = delete;
    AubioDetector& operator=(const AubioDetector&) = delete;

    // Decoding is part of the work, as it is for ours.
    std::optional<double> detect(const QByteArray& pcm) {
        const auto* b = reinterpret_cast<const unsigned char*>(pcm.constData());
        for (int i = 0; i < m_samples; ++i)
            m_in->data[i] =
                float(std::int16_t(std::uint16_t(b[2 * i] | (b[2 * i + 1] << 8)))) / 32768.0f;
        aubio_pitch_do(m_pitch, m_in, m_out);
        const double f = m_out->data[0];
        if (!(f > 0))
            return std::nullopt;
        return f;
    }

private:
    aubio_pitch_t* m_pitch;
    fvec_t* m_in;
    fvec_t* m_out;
    int m_samples;
};

} // namespace reedwise::bench
