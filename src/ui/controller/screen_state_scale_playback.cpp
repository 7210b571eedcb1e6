/*
 * Plays a list of pitches one per beat, for a scale or for a tab, with each note arming
 * m_scaleTimer for the next. Both toggles call stop() first, which clears the previous playback
 * through endScalePlayback(), then set their own mark and start playScaleNotes() at index 0. The
 * ScaleGrid is handed from note to note and holds the first note's start, from which the later
 * beats are computed, so delays do not add up.
 */
#include "ui/controller/reedwise_screen_state.h"

#include "audio/note_audio.h"

#include <algorithm>

#include <QPointer>

namespace reedwise {

// Clearing both marks also ends a playScaleNotes() that is still waiting for its note, as it
// checks them after the wait.
void ReedwiseScreenState::endScalePlayback() {
    m_scaleTimer.reset();
    m_scaleDirection.reset();
    m_tabPlaying = false;
    m_tabCells.clear();
    m_tabCell.reset();
}

void ReedwiseScreenState::toggleTabPlayback(const QList<Pitch>& pitches,
                                            const QStringList& cellIds) {
    // Read before stop(), which clears m_tabPlaying; read later, a second tap would restart the
    // tab instead of ending it.
    const bool running = m_tabPlaying;
    stop();
    if (running || !shown() || pitches.isEmpty()) {
        emit changed();
        return;
    }
    m_tabPlaying = true;
    m_tabCells = cellIds;
    emit changed();
    playScaleNotes(pitches, 0, scaleBeat(m_settings.tempo()), ScaleGrid{});
}

void ReedwiseScreenState::keepTab(const QString& text) {
    if (text == m_settings.lastTab() || !shown()) {
        return;
    }
    AppSettings::Changes changes;
    changes.lastTab = text;
    m_settings = m_settings.copyWith(changes);
    saveSettings(m_settings);
}

Pitch ReedwiseScreenState::playbackRoot() const {
    return m_model.scale.root;
}

void ReedwiseScreenState::toggleScalePlayback(ScalePlaybackDirection direction) {
    const std::optional<ScalePlaybackDirection> running = m_scaleDirection;
    stop();
    // An empty running never equals a direction. Tapping the other direction therefore switches
    // over at once, and tapping the same one only stops.
    if (running == direction || !shown()) {
        return;
    }
    const QList<Pitch> pitches = scalePlaybackPitches(playbackRoot(), m_scaleNotes, direction);
    if (pitches.isEmpty()) {
        return;
    }
    m_scaleDirection = direction;
    emit changed();
    playScaleNotes(pitches, 0, scaleBeat(m_settings.tempo()), ScaleGrid{});
}

QCoro::Task<void> ReedwiseScreenState::playScaleNotes(QList<Pitch> pitches, int index,
                                                      std::chrono::milliseconds beat,
                                                      ScaleGrid grid) {
    using std::chrono::milliseconds;
    QPointer<ReedwiseScreenState> self(this);
    std::optional<ClockedStart> start;
    if (index > 0 && grid.clockStart && !m_muted) {
        // With a 500 ms beat and a rate of 48000, note 3 starts 3 * 500 * 48000 / 1000 = 72000
        // samples after the first.
        const SampleTime at =
            *grid.clockStart + SampleTime(index) * SampleTime(beat.count()) * grid.rate / 1000;
        const milliseconds due = grid.start + index * beat;
        // The same moment on the timer's clock, as a delay from now; a note that is already late
        // gets zero.
        start = ClockedStart{at, std::max(milliseconds(0), due - m_timers->now())};
    }
    if (m_tabPlaying) {
        // value() yields an empty string past the end of the list, so a pitch without a cell id
        // marks no cell.
        const QString cell = m_tabCells.value(index);
        m_tabCell = cell.isEmpty() ? std::nullopt : std::optional(cell);
    }
    // sound runs up to the player's call at once; the generation it set is read here.
    QCoro::Task<void> note = sound(pitches.at(index), false, start);
    // Read after the wait, it could be a newer note's number and hide that this one was overtaken.
    const int generation = m_playGeneration;
    co_await std::move(note);
    // A stop (a tap, a change, muting, the Bendometer, a failed note) or a newer note has
    // overtaken this playback.
    if (!self || !shown() || (!m_scaleDirection && !m_tabPlaying) ||
        m_playGeneration != generation) {
        co_return;
    }
    if (index == 0) {
        // Beats fall on the grid from the first note's start, not one beat after each start.
        grid.start = m_timers->now();
        if (!m_muted && m_audio && m_audio->sampleRate() > 0 && m_audio->lastStart()) {
            grid.clockStart = m_audio->lastStart();
            grid.rate = m_audio->sampleRate();
        }
    }
    // Taken before pitches is moved into the timer's lambda below.
    const bool last = index + 1 >= pitches.size();
    // A clocked note is handed to the output ahead of its beat; the end comes on the beat.
    const milliseconds lead = grid.clockStart && !last ? scaleLead : milliseconds(0);
    // With a 500 ms beat, note 0 arms the timer for 500 ms after grid.start, less the lead. As the
    // last of eight notes, note 7 ends playback at 8 * 500 = 4000 ms, without a lead.
    const milliseconds next = grid.start + (index + 1) * beat - lead;
    m_scaleTimer = oneShot(std::max(milliseconds(0), next - m_timers->now()),
                           [this, pitches = std::move(pitches), index, beat, grid, last] {
                               if (last) {
                                   stop();
                                   return;
                               }
                               playScaleNotes(pitches, index + 1, beat, grid);
                           });
}

} // namespace reedwise
