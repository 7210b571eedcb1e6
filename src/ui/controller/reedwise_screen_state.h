#pragma once

#include "async/serial_queue.h"
#include "async/timer_source.h"
#include "music/theory.h"
#include "music/tuning_file.h"
#include "presentation/screen_model.h"
#include "services/audio_player.h"
#include "services/platform_services.h"
#include "services/version_info.h"
#include "settings/app_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace reedwise {

class BendSession;
class Bendometer;
class HarmonicaAudio;
class PracticeLog;
struct AttemptScore;
struct Drill;
class InterfaceLanguage;
class PreferenceSettingsStore;

// The parts of the controller a test may replace; empty members take the real ones.
struct ScreenStateParts {
    std::shared_ptr<TimerSource> timers;
    std::function<std::unique_ptr<HarmonicaAudio>()> createAudio;
    // Where the user's own tunings are read from at start; none: userTuningFolder().
    std::optional<QString> tuningFolder;
    // The practice history's database; empty: in the user's data folder.
    QString practiceLogPath;
};

// The main screen's controller: owns the settings, the music data derived from them, the
// note player, the pitch meter and the preference store, and the screen model derived from
// them all. Every control of the screen reads its part of the model or its fields and calls
// its operations; changed() is emitted once per redraw, meterUpdated() once per notification
// of the meter (which changes only the model's meter part and the lit cell, card and key).
class ReedwiseScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds highlightDuration{650};
    static constexpr std::chrono::milliseconds listeningMargin{220};

    static constexpr char settingsUnavailableMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "Settings are unavailable. Changes will apply for this session.");
    static constexpr char saveFailedMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "Could not save settings. Your current selection will remain active.");
    static constexpr char playFailedMessage[] = QT_TRANSLATE_NOOP(
        "Reedwise", "Could not play audio. Check your audio output device and try again.");

    using LanguageCallback = std::function<void(AppLanguage)>;
    using AudioFactory = std::function<std::unique_ptr<HarmonicaAudio>()>;
    using Parts = ScreenStateParts;

    // language gives the texts' language; onLanguageChanged is the root's setLanguage.
    ReedwiseScreenState(PlatformServices services, const InterfaceLanguage& language,
                        LanguageCallback onLanguageChanged, Parts parts = {},
                        QObject* parent = nullptr);
    // Disposes the controller if that has not happened yet.
    ~ReedwiseScreenState() override;

    // Core operations.
    void initState();
    QCoro::Task<void> load();
    void refreshMusic();
    void change(const AppSettings& settings);
    QCoro::Task<void> saveSettings(const AppSettings& settings);
    void notify(const QString& message);
    void dispose();

    // The two direct paths: no stop and no recomputation of the music.
    void changeLanguage(AppLanguage language);
    // The root has put a new interface language in force: every view redraws in it.
    void languageApplied();
    // Sets, stores and applies the meter's A4. False, and nothing changes, for none or a
    // value outside 45..4000 Hz (a slot must never throw); an A4 equal to the meter's is
    // accepted without a save.
    bool changeA4Frequency(std::optional<double> frequency);

    // Sound and microphone coordination.
    // A note placed on the output's sample clock ahead of its beat: the frame it starts at,
    // and how long until then (its highlight waits as long).
    struct ClockedStart {
        SampleTime at = 0;
        std::chrono::milliseconds in{0};
    };
    QCoro::Task<void> sound(Pitch pitch, bool sustain = false,
                            std::optional<ClockedStart> start = std::nullopt);
    void playNote(Pitch pitch, bool sustain = false);
    void stop();
    void toggleSound();
    void resumePitchDetection(std::chrono::milliseconds delay);
    // Queued behind every earlier start and stop; completes when this step has run.
    QCoro::Task<void> syncMicrophone(bool retry = false);
    void applicationStateChanged(Qt::ApplicationState state);
    void meterChanged();

    // Scale playback: one note per beat of the tempo, from the playback root.
    // Starts in direction, or stops when the playback already runs in that direction.
    void toggleScalePlayback(ScalePlaybackDirection direction);
    // The beats of a playback: note i starts at the first note's start + i × beat, on the
    // output's sample clock when it has one (the timers then run `scaleLead` ahead, to hand
    // each note over in time), else on the timers' clock.
    struct ScaleGrid {
        std::chrono::milliseconds start{0}; // on the timers' clock
        std::optional<SampleTime> clockStart;
        int rate = 0;
    };
    static constexpr std::chrono::milliseconds scaleLead{100};
    // Plays pitches[index] on its beat of the grid and schedules the next one; index 0 sets
    // the grid.
    QCoro::Task<void> playScaleNotes(QList<Pitch> pitches, int index,
                                     std::chrono::milliseconds beat, ScaleGrid grid);
    // The pitch from which the scale cards and the playback are counted.
    Pitch playbackRoot() const;
    // Plays the notes of a tab one per beat of the tempo, as the scale is played; stops when a
    // tab is already playing. The note sounding is soundingMidi; cellIds, one per note (empty
    // for a note the harp lacks), light only the tab's own cell of it.
    void toggleTabPlayback(const QList<Pitch>& pitches, const QStringList& cellIds = {});
    bool tabPlaying() const { return m_tabPlaying; }
    // Stores the tab sheet's text, without a redraw or a stop; nothing for the same text.
    void keepTab(const QString& text);

    // What the panels show, as of the last changed() or meterUpdated().
    const ScreenModel& model() const { return m_model; }

    // Opens or closes the Bendometer section.
    void switchSection();

    // Bendometer panel and dialogs. The dialogs are given by the screen, which owns the
    // windows; without them the two handlers do nothing.
    struct BendometerDialogs {
        std::function<QCoro::Task<std::optional<double>>(double current)> editA4;
        std::function<QCoro::Task<std::optional<double>>(Bendometer& meter)> calibrate;
    };
    void setBendometerDialogs(BendometerDialogs dialogs) {
        m_bendometerDialogs = std::move(dialogs);
    }
    QCoro::Task<void> editBendometerA4();
    // Starts the microphone (retrying after an error), then measures A4 from a played C.
    QCoro::Task<void> calibrateBendometer();
    // Stores and applies a new A4; nothing for none, an equal value or a gone screen.
    void applyBendometerA4(std::optional<double> value);

    // Bend trainer. A target cell (none: clear it) measures the meter against it; a drill
    // sets its targets in turn. Both are shown while the Bendometer is open.
    void practise(std::optional<HarpCell> cell);
    void startDrill(const Drill& drill);
    void endDrill();
    // Null before the first target.
    BendSession* trainer() const { return m_trainer.get(); }
    // Opened on first use; unavailable (with its message) when its database cannot be used.
    PracticeLog& practiceLog();

    // Fields.
    const AppSettings& settings() const { return m_settings; }
    const QList<ScaleTone>& tones() const { return m_tones; }
    const QList<ScaleTone>& scaleNotes() const { return m_scaleNotes; }
    const HarpDiagram& diagram() const { return *m_diagram; }
    bool loading() const { return m_loading; }
    bool bendometerOpen() const { return m_bendometerOpen; }
    bool muted() const { return m_muted; }
    std::optional<ScalePlaybackDirection> scaleDirection() const { return m_scaleDirection; }
    int playGeneration() const { return m_playGeneration; }
    std::optional<int> soundingMidi() const { return m_soundingMidi; }
    bool appActive() const { return m_appActive; }
    // Null before initState.
    Bendometer* meter() const { return m_meter.get(); }
    // Created on first use.
    HarmonicaAudio& audio();
    PreferenceSettingsStore& store();
    bool hasAudio() const { return m_audio != nullptr; }
    // True while a microphone start or stop is queued or under way.
    bool microphoneSyncPending() const { return m_microphoneSteps.pending(); }
    // Horizontal scroll offset of the diagram grid, kept across rebuilds of its panel.
    int diagramScroll() const { return m_diagramScroll; }
    void setDiagramScroll(int offset) { m_diagramScroll = offset; }
    bool disposed() const { return m_disposed; }

    // The application's version information: requested once, by the first caller (the
    // settings sheet), and kept; none while pending or when the request failed.
    void requestPackageInfo();
    const std::optional<PackageInfo>& packageInfo() const { return m_packageInfo; }
    // Open the support page or the partner site in the browser; a failure, or nothing
    // opened, shows the page's message. Complete when the attempt has ended; never throw.
    QCoro::Task<void> openSupportPage();
    QCoro::Task<void> openPartnerSite();
    QCoro::Task<void> openExternalLink(QString address, QString failureMessage);

    // "Version 1.2.0+7" in the interface language; empty while the version information is
    // pending, when it failed or when its version text is empty.
    QString versionLine() const;

    // View context for the panels.
    const InterfaceLanguage& language() const { return m_language; }
    // Where the user's own tunings are kept, and the file of one of them (empty for none).
    const QString& tuningFolder() const { return m_tuningFolder; }
    QString tuningFileOf(const QString& id) const { return m_tuningFiles.value(id); }
    // Reads the tunings folder again and selects the tuning with selectId; when it is not
    // there (deleted) the first tuning.
    void reloadTunings(const QString& selectId);
    double textScale() const { return m_textScale; }
    // The window's height without the system insets (there are none on desktop).
    int usableWindowHeight() const { return m_usableWindowHeight; }
    // Set by the screen when the window or the application font changes; redraws on change.
    void setViewMetrics(int usableWindowHeight, double textScale);

signals:
    void changed();
    void meterUpdated();
    // The trainer was created: its views may follow it from now on.
    void trainerCreated();
    // A transient message to show at the bottom of the window, already translated.
    void notified(const QString& message);

private:
    bool shown() const { return !m_disposed; }
    std::unique_ptr<TimerSource::Handle> oneShot(std::chrono::milliseconds delay,
                                                 std::function<void()> expired);
    // Cancels the beat and forgets the direction of a scale being played.
    void endScalePlayback();
    QCoro::Task<void> stopAudio(int generation, bool resumeAfter);
    QCoro::Task<void> disposeAudio();
    QCoro::Task<void> fetchPackageInfo();
    QString text(const char* source) const;
    BendSession& ensureTrainer();
    void trainerChanged();
    void recordAttempt(const HarpCell& cell, const AttemptScore& score);
    ScreenSources sources() const;
    void updateModel();

    PlatformServices m_services;
    const InterfaceLanguage& m_language;
    LanguageCallback m_onLanguageChanged;
    std::shared_ptr<TimerSource> m_timers;
    AudioFactory m_createAudio;

    std::unique_ptr<PreferenceSettingsStore> m_store;
    std::unique_ptr<HarmonicaAudio> m_audio;
    std::unique_ptr<Bendometer> m_meter;
    QMetaObject::Connection m_meterSubscription;
    QMetaObject::Connection m_lifecycleSubscription;

    AppSettings m_settings;
    // The tuning files left out at start, told once the settings have loaded.
    QList<TuningFileError> m_tuningErrors;
    QString m_tuningFolder;
    QHash<QString, QString> m_tuningFiles; // tuning id → its file's name
    QList<ScaleTone> m_tones;
    QList<ScaleTone> m_scaleNotes;
    std::optional<HarpDiagram> m_diagram;
    bool m_loading = true;
    bool m_bendometerOpen = false;
    bool m_muted = false;
    std::optional<ScalePlaybackDirection> m_scaleDirection;
    bool m_tabPlaying = false;
    QStringList m_tabCells;
    std::optional<QString> m_tabCell;
    int m_playGeneration = 0;
    std::optional<int> m_soundingMidi;
    std::unique_ptr<TimerSource::Handle> m_highlightTimer;
    std::unique_ptr<TimerSource::Handle> m_lightTimer; // a clocked note's highlight, on its beat
    std::unique_ptr<TimerSource::Handle> m_scaleTimer;
    std::unique_ptr<TimerSource::Handle> m_resumeTimer;
    // The microphone's starts and stops, one at a time in call order.
    QCoro::Task<void> microphoneStep(bool retry);
    SerialQueue m_microphoneSteps;
    bool m_appActive = true;
    int m_diagramScroll = 0;
    bool m_packageInfoRequested = false;
    std::optional<PackageInfo> m_packageInfo;
    bool m_initialized = false;
    bool m_disposed = false;

    BendometerDialogs m_bendometerDialogs;
    // The meter was listening, and whether the one restart after a capture that ended by
    // itself has been made since the last user action or reading.
    bool m_meterStarted = false;
    bool m_microphoneRestarted = false;

    std::unique_ptr<BendSession> m_trainer;
    std::unique_ptr<PracticeLog> m_practiceLog;
    QString m_practiceLogPath;
    std::optional<HarpCell> m_shownTarget;
    bool m_practiceLogWarned = false;

    int m_usableWindowHeight = 0;
    double m_textScale = 1.0;
    ScreenModel m_model;
};

// Calls show(model) on every redraw and every notification of the meter, while receiver
// lives: the bindings of the panels whose input is part of the model.
template <typename Show>
void followModel(ReedwiseScreenState& state, QObject* receiver, Show show) {
    QPointer<ReedwiseScreenState> source(&state);
    auto shown = [source, show] {
        if (source) {
            show(source->model());
        }
    };
    QObject::connect(&state, &ReedwiseScreenState::changed, receiver, shown);
    QObject::connect(&state, &ReedwiseScreenState::meterUpdated, receiver, shown);
}

// The controller's note operations for a panel's buttons, which may outlive it: each does
// nothing once the controller has gone. play sounds a note, short or held; release stops it.
struct NoteSounds {
    std::function<void(Pitch, bool sustain)> play;
    std::function<void()> release;
};

inline NoteSounds noteSounds(ReedwiseScreenState& state) {
    QPointer<ReedwiseScreenState> target(&state);
    return {.play =
                [target](Pitch pitch, bool sustain) {
                    if (target) {
                        target->playNote(pitch, sustain);
                    }
                },
            .release =
                [target] {
                    if (target) {
                        target->stop();
                    }
                }};
}

} // namespace reedwise
