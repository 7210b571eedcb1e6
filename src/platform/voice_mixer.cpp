/*
 * Keeps each voice as plain data on a frame clock and computes samples only when asked. Adding,
 * changing gain, fading and ending edit a voice's ascending list of gain changes and its optional
 * end. The queries and the mixing work from that state and leave it as it is, so an edit shows in
 * the next stretch mixed. Forgetting is the step that cannot be undone: frames mixed again
 * afterwards lack the dropped voices.
 */
#include "platform/voice_mixer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace reedwise {

// The earlier of the buffer's end and the set end: 500 samples started at 1000 give 1500, or 1200
// once an end is set there. An end before the start gives a frame before the start.
SampleTime VoiceMixer::Voice::silentFrom() const {
    SampleTime silent =
        loop ? std::numeric_limits<SampleTime>::max() : start + SampleTime(pcm ? pcm->size() : 0);
    if (end) {
        silent = std::min(silent, *end);
    }
    return silent;
}

float VoiceMixer::Voice::gainAt(SampleTime frame) const {
    float gain = 0;
    // Of several changes at one frame the last one counts; before the first change the gain is 0.
    for (const auto& [at, value] : gains) {
        if (at > frame) {
            break;
        }
        gain = value;
    }
    return gain;
}

// setGain() and fadeOut() append right after this, which keeps the list ascending, as the early
// breaks in gainAt() and render() need.
void VoiceMixer::Voice::dropGainsFrom(SampleTime frame) {
    std::erase_if(gains, [frame](const auto& change) { return change.first >= frame; });
}

// The pointer goes into m_voices, so it holds only until a voice is added or forgotten.
VoiceMixer::Voice* VoiceMixer::find(int id) {
    const auto found =
        std::find_if(m_voices.begin(), m_voices.end(), [id](const Voice& v) { return v.id == id; });
    return found == m_voices.end() ? nullptr : &*found;
}

const VoiceMixer::Voice* VoiceMixer::find(int id) const {
    return const_cast<VoiceMixer*>(this)->find(id);
}

int VoiceMixer::add(Pcm pcm, bool loop, SampleTime start, float gain) {
    Voice voice;
    voice.id = m_nextId++;
    voice.pcm = std::move(pcm);
    // An empty buffer must not loop: it would count as sounding for ever and forgetBefore() could
    // never drop it.
    voice.loop = loop && voice.pcm && !voice.pcm->empty();
    voice.start = start;
    voice.gains.emplace_back(start, gain);
    m_voices.push_back(std::move(voice));
    return m_voices.back().id;
}

void VoiceMixer::setGain(int id, SampleTime from, float gain) {
    if (Voice* voice = find(id)) {
        // A change asked for before the start moves to the start, so the list still begins there.
        from = std::max(from, voice->start);
        voice->dropGainsFrom(from);
        voice->gains.emplace_back(from, gain);
    }
}

void VoiceMixer::fadeOut(int id, SampleTime from, int steps, int stepFrames) {
    Voice* voice = find(id);
    if (!voice || steps <= 0) {
        return;
    }
    if (from <= voice->start) {
        voice->end = voice->start; // overtaken before it was heard
        return;
    }
    if (voice->silentFrom() <= from) {
        return; // already over: nothing left to fade
    }
    // Read before the drop, which also removes a change at `from` itself.
    const float level = voice->gainAt(from);
    voice->dropGainsFrom(from);
    // With level 0.8, 4 steps of 100 frames and `from` 1000, the gains are 0.6 at 1000, 0.4 at
    // 1100, 0.2 at 1200 and 0 at 1300; the voice ends at 1400.
    for (int k = steps - 1; k >= 0; --k) {
        voice->gains.emplace_back(from + SampleTime(steps - 1 - k) * stepFrames,
                                  level * float(k) / float(steps));
    }
    const SampleTime over = from + SampleTime(steps) * stepFrames;
    // An earlier end stays: a fade never prolongs a voice.
    voice->end = voice->end ? std::min(*voice->end, over) : over;
}

void VoiceMixer::end(int id, SampleTime at) {
    if (Voice* voice = find(id)) {
        // Starting one frame past the start at the earliest keeps the first gain change in the
        // list.
        voice->dropGainsFrom(std::max(at, voice->start) + 1);
        voice->end = voice->end ? std::min(*voice->end, at) : at;
    }
}

std::optional<SampleTime> VoiceMixer::endOf(int id) const {
    const Voice* voice = find(id);
    if (!voice) {
        return std::nullopt;
    }
    const SampleTime silent = voice->silentFrom();
    if (silent == std::numeric_limits<SampleTime>::max()) {
        return std::nullopt;
    }
    return silent;
}

bool VoiceMixer::soundsFrom(SampleTime frame) const {
    return std::any_of(m_voices.begin(), m_voices.end(), [frame](const Voice& v) {
        // The start matters for a voice cut off before it was heard: with start and end both 500,
        // asking from frame 0 compares 500 with 500 and gives false.
        return v.silentFrom() > std::max(frame, v.start);
    });
}

bool VoiceMixer::sounds(int id, SampleTime frame) const {
    const Voice* voice = find(id);
    return voice && voice->start <= frame && voice->silentFrom() > frame;
}

bool VoiceMixer::soundsFrom(int id, SampleTime frame) const {
    const Voice* voice = find(id);
    return voice && voice->silentFrom() > std::max(frame, voice->start);
}

float VoiceMixer::gainAt(int id, SampleTime frame) const {
    const Voice* voice = find(id);
    return voice ? voice->gainAt(frame) : 0.0f;
}

void VoiceMixer::render(SampleTime from, float* out, int count) const {
    std::fill(out, out + count, 0.0f);
    const SampleTime to = from + count;
    for (const Voice& voice : m_voices) {
        const auto size = SampleTime(voice.pcm ? voice.pcm->size() : 0);
        const SampleTime begin = std::max(from, voice.start);
        const SampleTime end = std::min(to, voice.silentFrom());
        if (size == 0 || begin >= end) {
            continue;
        }
        const float* pcm = voice.pcm->data();
        // One stretch per constant gain.
        SampleTime at = begin;
        while (at < end) {
            float gain = 0;
            // The stretch runs to the next gain change or to the voice's end. Both lie after `at`,
            // so the loop moves on each time.
            SampleTime next = end;
            for (const auto& [change, value] : voice.gains) {
                if (change <= at) {
                    gain = value;
                } else {
                    next = std::min(next, change);
                    break;
                }
            }
            if (gain != 0.0f) {
                SampleTime index = at - voice.start;
                if (voice.loop) {
                    // A loop of 100 samples started at 1000 reads sample 50 at frame 1250.
                    index %= size;
                }
                for (SampleTime k = at; k < next; ++k) {
                    // Voices add up without a limit, so the sum can leave -1..1.
                    out[k - from] += pcm[index] * gain;
                    if (++index == size) {
                        index = 0; // only a loop gets here before its end
                    }
                }
            }
            at = next;
        }
    }
}

void VoiceMixer::forgetBefore(SampleTime frame) {
    std::erase_if(m_voices, [frame](const Voice& v) { return v.silentFrom() <= frame; });
}

} // namespace reedwise
