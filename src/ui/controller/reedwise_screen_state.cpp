#include "ui/controller/reedwise_screen_state.h"

#include "audio/note_audio.h"
#include "bendometer/bendometer.h"
#include "bendometer/microphone_pitch_input.h"
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "settings/preference_settings_store.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>

namespace reedwise {

const QString ReedwiseScreenState::settingsUnavailableMessage =
    QStringLiteral("Настройки недоступны. Изменения будут действовать в этом сеансе.");
const QString ReedwiseScreenState::saveFailedMessage =
    QStringLiteral("Не удалось сохранить настройки. Текущий выбор продолжит работать.");
const QString ReedwiseScreenState::playFailedMessage = QStringLiteral(
    "Не удалось воспроизвести звук. Проверьте устройство вывода звука и попробуйте ещё раз.");

ReedwiseScreenState::ReedwiseScreenState(PlatformServices services,
                                         const InterfaceLanguage& language,
                                         LanguageCallback onLanguageChanged, Parts parts,
                                         QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_language(language)
    , m_onLanguageChanged(std::move(onLanguageChanged))
    , m_timers(parts.timers ? std::move(parts.timers) : TimerSource::qt())
    , m_createAudio(std::move(parts.createAudio)) {
    // The diagram is never absent, even before initState.
    refreshMusic();
}

ReedwiseScreenState::~ReedwiseScreenState() {
    dispose();
    // Released here, while every field still exists: their pending tasks may resume at once.
    m_meter.reset();
    m_audio.reset();
    m_store.reset();
    // Steps still queued behind one that never finished would wait forever: let each run
    // now, in order; on a disposed controller they do nothing.
    while (!m_microphoneWaiters.isEmpty()) {
        advanceMicrophoneTurn();
    }
}

QString ReedwiseScreenState::text(const QString& russian) const {
    static const QHash<QString, QString> english{
        {settingsUnavailableMessage,
         QStringLiteral("Settings are unavailable. Changes will apply for this session.")},
        {saveFailedMessage,
         QStringLiteral("Could not save settings. Your current selection will remain active.")},
        {playFailedMessage,
         QStringLiteral("Could not play audio. Check your audio output device and try again.")},
    };
    const auto found = english.constFind(russian);
    return reedwise::tr(m_language, russian,
                        found == english.cend() ? std::nullopt : std::optional<QString>(*found));
}

std::unique_ptr<TimerSource::Handle> ReedwiseScreenState::oneShot(std::chrono::milliseconds delay,
                                                                  std::function<void()> expired) {
    return m_timers->startOneShot(delay, std::move(expired));
}

HarmonicaAudio& ReedwiseScreenState::audio() {
    if (!m_audio) {
        m_audio = m_createAudio ? m_createAudio()
                                : std::make_unique<HarmonicaAudio>(m_services.createAudioPlayer);
    }
    return *m_audio;
}

PreferenceSettingsStore& ReedwiseScreenState::store() {
    if (!m_store) {
        m_store = std::make_unique<PreferenceSettingsStore>(m_services);
    }
    return *m_store;
}

void ReedwiseScreenState::initState() {
    if (m_initialized || m_disposed) {
        return;
    }
    m_initialized = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_lifecycleSubscription = connect(app, &QGuiApplication::applicationStateChanged, this,
                                          &ReedwiseScreenState::applicationStateChanged);
    }
    m_meter = std::make_unique<Bendometer>(
        std::make_unique<MicrophonePitchInput>(m_services.createMicrophoneRecorder), m_timers);
    m_meterSubscription =
        connect(m_meter.get(), &Bendometer::changed, this, &ReedwiseScreenState::meterChanged);
    refreshMusic();
    load(); // not awaited: the spinner shows until it ends
}

QCoro::Task<void> ReedwiseScreenState::load() {
    QPointer<ReedwiseScreenState> self(this);
    bool failed = false;
    try {
        const AppSettings loaded = co_await store().load();
        if (!self || !self->shown()) {
            co_return;
        }
        m_settings = loaded;
        refreshMusic();
        m_loading = false;
        emit changed();
        if (m_onLanguageChanged) {
            m_onLanguageChanged(loaded.language());
        }
        if (m_meter) {
            m_meter->setA4Frequency(loaded.bendometerA4Frequency());
        }
    } catch (...) {
        failed = true;
    }
    if (!failed || !self || !self->shown()) {
        co_return;
    }
    if (m_loading) {
        m_loading = false;
        emit changed();
    }
    notify(text(settingsUnavailableMessage));
}

void ReedwiseScreenState::refreshMusic() {
    const KeySelection keys = m_settings.keys();
    const int melodyKey = floorMod(keys.harpKey() + 7 * (keys.position() - 1), 12);
    m_tones = scaleDefinitions().at(m_settings.scaleIndex()).tones(melodyKey);
    QList<ScaleTone> notes = m_tones;
    notes.append(ScaleTone{melodyKey, ScaleDegree{8, 0}});
    m_scaleNotes = std::move(notes);
    m_diagram.emplace(keys.harpKey(), m_settings.harpRegister(), m_settings.slider(), m_tones,
                      harpTunings().at(m_settings.tuningIndex()));
}

void ReedwiseScreenState::change(const AppSettings& settings) {
    stop();
    m_settings = settings;
    refreshMusic();
    emit changed();
    saveSettings(settings);
}

QCoro::Task<void> ReedwiseScreenState::saveSettings(const AppSettings& settings) {
    QPointer<ReedwiseScreenState> self(this);
    bool failed = false;
    try {
        co_await store().save(settings);
    } catch (...) {
        failed = true;
    }
    if (failed && self && self->shown()) {
        notify(text(saveFailedMessage));
    }
}

void ReedwiseScreenState::notify(const QString& message) {
    if (!shown()) {
        return;
    }
    emit notified(message);
}

void ReedwiseScreenState::changeLanguage(AppLanguage language) {
    AppSettings::Changes changes;
    changes.language = language;
    m_settings = m_settings.copyWith(changes);
    emit changed();
    if (m_onLanguageChanged) {
        m_onLanguageChanged(language);
    }
    saveSettings(m_settings);
}

void ReedwiseScreenState::changeA4Frequency(double frequency) {
    if (m_meter && frequency == m_meter->a4Frequency()) {
        return;
    }
    AppSettings::Changes changes;
    changes.bendometerA4Frequency = frequency;
    m_settings = m_settings.copyWith(changes); // validates before anything changes
    if (m_meter) {
        m_meter->setA4Frequency(frequency); // its notification redraws
    }
    saveSettings(m_settings);
}

void ReedwiseScreenState::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_lifecycleSubscription);
    m_resumeTimer.reset();
    if (m_meter) {
        disconnect(m_meterSubscription);
        m_meter->dispose();
    }
    m_highlightTimer.reset();
    m_scaleTimer.reset();
    m_diagramScroll = 0;
    if (m_audio) {
        disposeAudio();
    }
}

QCoro::Task<void> ReedwiseScreenState::disposeAudio() {
    try {
        co_await m_audio->dispose();
    } catch (...) {
        // A player that fails while being released changes nothing for the user.
    }
}

QCoro::Task<void> ReedwiseScreenState::sound(Pitch pitch, bool sustain) {
    const bool muted = m_muted;
    const int generation = muted ? m_playGeneration : ++m_playGeneration;
    m_highlightTimer.reset();
    if (!shown()) {
        co_return;
    }
    m_soundingMidi = pitch.midi();
    emit changed();

    QPointer<ReedwiseScreenState> self(this);
    if (!muted) {
        bool failed = false;
        try {
            if (m_bendometerOpen && m_meter) {
                m_resumeTimer.reset();
                m_meter->setReferencePlaying(true);
            }
            co_await audio().play(pitch, sustain, m_settings.volume());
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
            resumePitchDetection(highlightDuration + listeningMargin);
        }
    }
    if (!sustain && shown() && m_playGeneration == generation) {
        m_highlightTimer = oneShot(highlightDuration, [this] {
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
    m_scaleTimer.reset();
    m_highlightTimer.reset();
    m_resumeTimer.reset();
    const bool referencePlaying = m_meter && m_meter->referencePlaying();
    stopAudio(generation, referencePlaying);
    if (shown()) {
        m_soundingMidi.reset();
        m_scaleDirection.reset();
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

struct ReedwiseScreenState::MicrophoneTurn {
    ReedwiseScreenState& state;
    quint64 ticket;

    bool await_ready() const noexcept { return state.m_microphoneTurn == ticket; }
    void await_suspend(std::coroutine_handle<> waiter) {
        state.m_microphoneWaiters.insert(ticket, waiter);
    }
    void await_resume() const noexcept {}
};

void ReedwiseScreenState::advanceMicrophoneTurn() {
    ++m_microphoneTurn;
    if (const auto waiter = m_microphoneWaiters.take(m_microphoneTurn)) {
        waiter.resume();
    }
}

QCoro::Task<void> ReedwiseScreenState::syncMicrophone(bool retry) {
    QPointer<ReedwiseScreenState> self(this);
    const quint64 ticket = m_microphoneTickets++;
    co_await MicrophoneTurn{*this, ticket};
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
    if (self) {
        advanceMicrophoneTurn();
    }
}

void ReedwiseScreenState::applicationStateChanged(Qt::ApplicationState state) {
    m_appActive = state == Qt::ApplicationActive;
    if (!m_appActive) {
        stop();
    }
    syncMicrophone(false);
}

void ReedwiseScreenState::meterChanged() {
    if (shown()) {
        emit changed();
    }
}

void ReedwiseScreenState::switchSection() {
    stop();
    m_bendometerOpen = !m_bendometerOpen;
    emit changed();
    syncMicrophone(m_bendometerOpen);
}

void ReedwiseScreenState::requestPackageInfo() {
    if (m_packageInfoRequested || m_disposed) {
        return;
    }
    m_packageInfoRequested = true;
    fetchPackageInfo();
}

QCoro::Task<void> ReedwiseScreenState::fetchPackageInfo() {
    QPointer<ReedwiseScreenState> self(this);
    // Kept by the coroutine: the request may outlive the controller.
    std::shared_ptr<VersionInfo> source;
    if (m_services.createVersionInfo) {
        source = m_services.createVersionInfo();
    }
    if (!source) {
        co_return;
    }
    std::optional<PackageInfo> delivered;
    try {
        delivered = co_await source->request();
    } catch (...) {
        // Without version information the sheet shows no version line.
    }
    if (!delivered || !self || !self->shown()) {
        co_return;
    }
    m_packageInfo = *delivered;
    emit changed();
}

void ReedwiseScreenState::setViewMetrics(int usableWindowHeight, double textScale) {
    if (usableWindowHeight == m_usableWindowHeight && textScale == m_textScale) {
        return;
    }
    m_usableWindowHeight = usableWindowHeight;
    m_textScale = textScale;
    if (shown()) {
        emit changed();
    }
}

} // namespace reedwise
