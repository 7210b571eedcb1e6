/*
 * Keeps the screen's model in step with the settings, the music derived from them, the meter and
 * the playback. New settings arrive through the constructor, load() or change(); refreshMusic()
 * derives the music from them, and changed() announces the result. The model is rebuilt by the
 * first receiver of changed(), so later receivers read the new one. load() and saveSettings() hold
 * a guarded pointer and check it after waiting, as the controller may be disposed or destroyed
 * meanwhile. initState() takes effect once, and nothing restarts the controller after dispose().
 */
#include "ui/controller/reedwise_screen_state.h"

#include "audio/note_audio.h"
#include "bendometer/bendometer.h"
#include "bendometer/microphone_pitch_input.h"
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "l10n/music_texts.h"
#include "settings/preference_settings_store.h"
#include "settings/selection_music.h"
#include "trainer/bend_session.h"
#include "trainer/practice_log.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

namespace reedwise {

ReedwiseScreenState::ReedwiseScreenState(PlatformServices services,
                                         const InterfaceLanguage& language,
                                         LanguageCallback onLanguageChanged, Parts parts,
                                         QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_language(language)
    , m_onLanguageChanged(std::move(onLanguageChanged))
    , m_timers(parts.timers ? std::move(parts.timers) : TimerSource::qt())
    , m_createAudio(std::move(parts.createAudio))
    , m_practiceLogPath(std::move(parts.practiceLogPath)) {
    // A few small files, read before the first diagram so that a stored custom tuning shows.
    m_tuningFolder = parts.tuningFolder.value_or(userTuningFolder());
    TuningLibrary library = loadTuningFolder(m_tuningFolder);
    // files[i] belongs to tunings[i]. The ids must be read here, before the tunings are moved into
    // the settings below.
    for (int i = 0; i < library.tunings.size(); ++i) {
        m_tuningFiles.insert(library.tunings[i].id(), library.files[i]);
    }
    m_tuningErrors = std::move(library.errors);
    // Every file error goes to the log, in English whatever the interface language; the list is
    // kept so that load() can show the first one.
    for (const TuningFileError& error : std::as_const(m_tuningErrors)) {
        qWarning().noquote() << tuningFileErrorText(error, QLocale(QLocale::English));
    }
    m_settings = AppSettings({.customTunings = std::move(library.tunings)});
    // The diagram is never absent, even before initState.
    refreshMusic();
    // Connected first, so that every receiver of changed() reads the new model.
    connect(this, &ReedwiseScreenState::changed, this, &ReedwiseScreenState::updateModel);
}

ReedwiseScreenState::~ReedwiseScreenState() {
    dispose();
    // Released here, while every field still exists: their pending tasks may resume at once.
    m_meter.reset();
    m_trainer.reset();
    m_practiceLog.reset();
    m_audio.reset();
    m_store.reset();
}

QString ReedwiseScreenState::text(const char* source) const {
    return uiText(m_language, source);
}

ScreenSources ReedwiseScreenState::sources() const {
    ScreenSources sources{m_settings, m_tones, m_scaleNotes, m_diagram};
    sources.bendometerOpen = m_bendometerOpen;
    sources.soundingMidi = m_soundingMidi;
    // The cell is passed on only while a tab plays, so one left in the field cannot restrict the
    // highlight of an ordinary note.
    if (m_tabPlaying) {
        sources.soundingCell = m_tabCell;
    }
    sources.scaleDirection = m_scaleDirection;
    // Before initState() there is no meter, and its part of the sources stays empty.
    if (m_meter) {
        sources.meter = MeterState{m_meter->reading(), m_meter->referencePlaying(),
                                   m_meter->a4Frequency(), m_meter->error()};
    }
    sources.target = m_shownTarget;
    sources.textScale = m_textScale;
    sources.usableHeight = m_usableWindowHeight;
    sources.locale = m_language.locale();
    return sources;
}

void ReedwiseScreenState::updateModel() {
    m_model = screenModel(sources());
}

std::unique_ptr<TimerSource::Handle> ReedwiseScreenState::oneShot(std::chrono::milliseconds delay,
                                                                  std::function<void()> expired) {
    return m_timers->startOneShot(delay, std::move(expired));
}

HarmonicaAudio& ReedwiseScreenState::audio() {
    // Made on the first request, so a session without sound creates no player; a factory given in
    // the parts takes precedence.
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
    // The cast gives null when the application is not a GUI one; its state changes are then not
    // followed.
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
        const AppSettings loaded = co_await store().load(m_settings.customTunings());
        // self is null if the controller was destroyed during the wait, and shown() is false if it
        // was only disposed. Members may be touched only after both checks.
        if (!self || !self->shown()) {
            co_return;
        }
        // Settings, music and the loading flag all change before the one changed(), so a single
        // redraw goes from the spinner to the loaded selection.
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
        if (!m_tuningErrors.isEmpty()) {
            // One message shows at a time: the first file, the rest went to the log.
            notify(tuningFileErrorText(m_tuningErrors.first(), m_language.locale()));
        }
    } catch (...) {
        failed = true;
    }
    if (!failed || !self || !self->shown()) {
        co_return;
    }
    // Loading may have finished before a later step threw; the extra redraw is made only if the
    // spinner still shows. If the store itself failed, the settings from the constructor stay in
    // force.
    if (m_loading) {
        m_loading = false;
        emit changed();
    }
    notify(text(settingsUnavailableMessage));
}

// Rebuilds the model but does not emit changed(), so that callers can finish their other changes
// first and redraw once.
void ReedwiseScreenState::refreshMusic() {
    SelectionMusic music = selectionMusic(m_settings);
    m_tones = std::move(music.tones);
    m_scaleNotes = std::move(music.scaleNotes);
    m_diagram.emplace(std::move(music.diagram));
    if (m_trainer) {
        m_trainer->setDiagram(*m_diagram); // the target's cell gets its new pitch
    }
    updateModel();
}

void ReedwiseScreenState::reloadTunings(const QString& selectId) {
    const TuningLibrary library = loadTuningFolder(m_tuningFolder);
    m_tuningFiles.clear();
    int index = 0;
    for (int i = 0; i < library.tunings.size(); ++i) {
        m_tuningFiles.insert(library.tunings[i].id(), library.files[i]);
        if (library.tunings[i].id() == selectId) {
            // Tuning indices count the list of harpTunings() first and the user's files after it:
            // with 10 in that list, the third file has index 12. An id found in neither leaves the
            // index at 0.
            index = int(harpTunings().size()) + i;
        }
    }
    for (int i = 0; i < harpTunings().size(); ++i) {
        index = harpTunings()[i].id() == selectId ? i : index;
    }
    // The index and the custom tunings are replaced in one step, as the index has a meaning only
    // for the list it was counted in.
    change(m_settings.copyWith({.tuningIndex = index, .customTunings = library.tunings}));
    if (!library.errors.isEmpty()) {
        notify(tuningFileErrorText(library.errors.first(), m_language.locale()));
    }
}

void ReedwiseScreenState::change(const AppSettings& settings) {
    // Stops the sound first, so nothing chosen under the old settings plays on. The save comes
    // last and is not awaited: the new selection holds even if storing it fails.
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

void ReedwiseScreenState::dispose() {
    if (m_disposed) {
        return;
    }
    // Set before anything is torn down, so that whatever resumes from here on finds shown() false
    // and leaves.
    m_disposed = true;
    disconnect(m_lifecycleSubscription);
    m_resumeTimer.reset();
    if (m_meter) {
        // Disconnected before the meter is disposed, so notifications it sends while closing do
        // not reach meterChanged().
        disconnect(m_meterSubscription);
        m_meter->dispose();
    }
    m_highlightTimer.reset();
    endScalePlayback();
    m_diagramScroll = 0;
    if (m_audio) {
        disposeAudio();
    }
}

void ReedwiseScreenState::setViewMetrics(int usableWindowHeight, double textScale) {
    // Repeated reports of the same metrics cause no redraw. New ones are stored even after
    // disposal, but announced only before it.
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
