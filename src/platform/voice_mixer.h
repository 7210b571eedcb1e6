#pragma once

#include "services/audio_player.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace reedwise {

// The notes of one output placed on its frame clock, mixed sample-exactly. A voice is a PCM
// buffer started at a frame, played once or looped, with a gain that changes at given frames.
// Mixing is a pure function of the voices, so any stretch of frames can be mixed again when
// what was queued must change. Not thread-safe: its owner serialises the calls.
class VoiceMixer {
public:
    using Pcm = std::shared_ptr<const std::vector<float>>;

    // Starts pcm at frame `start`; returns the voice's id.
    int add(Pcm pcm, bool loop, SampleTime start, float gain);
    // From frame `from` on, the voice plays at `gain`; later changes are dropped.
    void setGain(int id, SampleTime from, float gain);
    // From frame `from`, `steps` equal steps of `stepFrames` each, from (steps - 1) / steps of
    // the gain there down to 0; the voice ends after the last step.
    void fadeOut(int id, SampleTime from, int steps, int stepFrames);
    // The voice is silent from frame `at` on.
    void end(int id, SampleTime at);

    // The first frame at which the voice is silent for good; none for a loop without an end,
    // or an unknown id.
    std::optional<SampleTime> endOf(int id) const;
    // Whether any voice sounds at or after `frame`.
    bool soundsFrom(SampleTime frame) const;
    // Whether the voice sounds at `frame`.
    bool sounds(int id, SampleTime frame) const;
    // Whether the voice sounds at `frame` or will later (also before its start).
    bool soundsFrom(int id, SampleTime frame) const;
    float gainAt(int id, SampleTime frame) const;

    // Mixes frames [from, from + count) into out, replacing what it held.
    void render(SampleTime from, float* out, int count) const;
    // Drops the voices that are silent from `frame` on.
    void forgetBefore(SampleTime frame);
    int voiceCount() const { return int(m_voices.size()); }

private:
    struct Voice {
        int id = 0;
        Pcm pcm;
        bool loop = false;
        SampleTime start = 0;
        std::optional<SampleTime> end; // set by end() or a fade
        // (frame, gain from that frame on), ascending; the first is at start.
        std::vector<std::pair<SampleTime, float>> gains;

        SampleTime silentFrom() const; // INT64_MAX for an endless loop
        float gainAt(SampleTime frame) const;
        void dropGainsFrom(SampleTime frame);
    };

    Voice* find(int id);
    const Voice* find(int id) const;

    std::vector<Voice> m_voices;
    int m_nextId = 1;
};

} // namespace reedwise
