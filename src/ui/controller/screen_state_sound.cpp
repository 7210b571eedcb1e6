#include "ui/controller/reedwise_screen_state.h"

#include "audio/note_audio.h"
#include "bendometer/bendometer.h"

#include <QPointer>

namespace reedwise {

namespace {

QCoro::Task<void> finished() {
    co_return;
}

} // namespace

QCoro::Task<void> ReedwiseScreenState::disposeAudio() {
    try {
        co_await m_audio->dispose();
    } catch (...) {
        // A player that fails while being released changes nothing for the user.
    }
}

QCoro::Task<void> ReedwiseScreenState::sound(Pitch pitch, bool sustain,
                                             std::optional<ClockedStart> start) {
    const bool muted = m_muted;
    const int generation = muted ? m_playGeneration : ++m_playGeneration;
    m_highlightTimer.reset();
    m_lightTimer.reset();
    if (!shown()) {
        co_return;
    }
    // A note handed over ahead of its beat lights when it starts.
    const std::chrono::milliseconds lightIn = start ? start->in : std::chrono::milliseconds(0);
    const int midi = pitch.midi();
    if (lightIn > std::chrono::milliseconds(0)) {
        m_lightTimer = oneShot(lightIn, [this, midi] {
            if (shown()) {
                m_soundingMidi = midi;
                emit changed();
            }
        });
    } else {
        m_soundingMidi = midi;
        emit changed();
    }

    QPointer<ReedwiseScreenState> self(this);
    if (!muted) {
        bool failed = false;
        try {
            if (m_bendometerOpen && m_meter) {
                m_resumeTimer.reset();
                m_meter->setReferencePlaying(true);
            }
            const std::optional<SampleTime> at =
                start ? std::optional<SampleTime>(start->at) : std::nullopt;
            co_await audio().play(pitch, sustain, m_settings.volume(), at);
        } catch (...) {
            failed = true;
        }
        if (!self || !self->shown() || m_playGeneration != generation) {
            co_return; // overtaken or removed: a stale failure shows nothing either
        }
        if (failed) {
            stop();
            notify(text(playFailedMessage));
            co_return;
        }
        if (m_bendometerOpen && !sustain) {
            resumePitchDetection(lightIn + highlightDuration + listeningMargin);
        }
        if (!sustain) {
            // A held press turns into the sustained note before the short one has faded.
            audio().prepare(pitch, true);
        }
    }
    if (!sustain && shown() && m_playGeneration == generation) {
        m_highlightTimer = oneShot(lightIn + highlightDuration, [this] {
            if (!shown()) {
                return;
            }
            m_soundingMidi.reset();
            emit changed();
        });
    }
}

void ReedwiseScreenState::playNote(Pitch pitch, bool sustain) {
    stop();
    sound(pitch, sustain);
}

void ReedwiseScreenState::stop() {
    const int generation = ++m_playGeneration;
    endScalePlayback();
    m_highlightTimer.reset();
    m_lightTimer.reset();
    m_resumeTimer.reset();
    const bool referencePlaying = m_meter && m_meter->referencePlaying();
    stopAudio(generation, referencePlaying);
    if (shown()) {
        m_soundingMidi.reset();
        emit changed();
    }
}

QCoro::Task<void> ReedwiseScreenState::stopAudio(int generation, bool resumeAfter) {
    QPointer<ReedwiseScreenState> self(this);
    if (m_audio && !m_disposed) {
        try {
            co_await m_audio->stop();
        } catch (...) {
            // Nothing sounds that could be stopped better; the next play replaces it anyway.
        }
    }
    if (resumeAfter && self && self->shown() && m_playGeneration == generation) {
        resumePitchDetection(listeningMargin);
    }
}

void ReedwiseScreenState::toggleSound() {
    stop();
    m_muted = !m_muted;
    emit changed();
}

void ReedwiseScreenState::resumePitchDetection(std::chrono::milliseconds delay) {
    m_resumeTimer.reset();
    m_resumeTimer = oneShot(delay, [this] {
        if (m_meter) {
            m_meter->setReferencePlaying(false);
        }
        syncMicrophone(false);
    });
}

QCoro::Task<void> ReedwiseScreenState::syncMicrophone(bool retry) {
    // The step runs only while the controller exists: a controller destroyed first ends the
    // steps still queued without running them.
    QPointer<ReedwiseScreenState> self(this);
    // (Queued outside the co_await: g++ 12 destroys temporaries of its operand twice.)
    QCoro::Task<void> step = m_microphoneSteps.run([self, retry] {
        return self ? self->microphoneStep(retry) : QCoro::Task<void>(finished());
    });
    co_await step;
}

QCoro::Task<void> ReedwiseScreenState::microphoneStep(bool retry) {
    try {
        if (shown() && m_meter) {
            if (m_bendometerOpen && m_appActive) {
                // A failed start is not repeated by itself, only by a user action.
                if (retry || m_meter->error().isEmpty()) {
                    co_await m_meter->start();
                }
            } else if (m_meter->listening() || m_meter->busy()) {
                co_await m_meter->stop();
            }
        }
    } catch (...) {
        // The meter keeps its own error for its panel; the chain goes on.
    }
}

void ReedwiseScreenState::applicationStateChanged(Qt::ApplicationState state) {
    m_appActive = state == Qt::ApplicationActive;
    if (!m_appActive) {
        stop();
    }
    syncMicrophone(false);
}

} // namespace reedwise
