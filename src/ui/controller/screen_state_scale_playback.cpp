#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

void ReedwiseScreenState::endScalePlayback() {
    m_scaleTimer.reset();
    m_scaleDirection.reset();
}

Pitch ReedwiseScreenState::playbackRoot() const {
    return m_model.scale.root;
}

void ReedwiseScreenState::toggleScalePlayback(ScalePlaybackDirection direction) {
    const std::optional<ScalePlaybackDirection> running = m_scaleDirection;
    stop();
    if (running == direction || !shown()) {
        return;
    }
    const QList<Pitch> pitches = scalePlaybackPitches(playbackRoot(), m_scaleNotes, direction);
    if (pitches.isEmpty()) {
        return;
    }
    m_scaleDirection = direction;
    emit changed();
    playScaleNotes(pitches, 0, scaleBeat(m_settings.tempo()));
}

QCoro::Task<void> ReedwiseScreenState::playScaleNotes(QList<Pitch> pitches, int index,
                                                      std::chrono::milliseconds beat) {
    QPointer<ReedwiseScreenState> self(this);
    // sound runs up to the player's call at once; the generation it set is read here.
    QCoro::Task<void> note = sound(pitches.at(index));
    const int generation = m_playGeneration;
    co_await std::move(note);
    // A stop (a tap, a change, muting, the Bendometer, a failed note) or a newer note has
    // overtaken this playback.
    if (!self || !shown() || !m_scaleDirection || m_playGeneration != generation) {
        co_return;
    }
    m_scaleTimer = oneShot(beat, [this, pitches = std::move(pitches), index, beat] {
        if (index + 1 >= pitches.size()) {
            stop();
            return;
        }
        playScaleNotes(pitches, index + 1, beat);
    });
}

} // namespace reedwise
