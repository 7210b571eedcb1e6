#pragma once

#include "bendometer/fake_microphone_recorder.h"
#include "fake_timer_source.h"
#include "gated_preference_store.h"
#include "scripted_audio_player.h"

#include "audio/note_audio.h"
#include "services/platform_services.h"
#include "ui/reedwise_screen_state.h"

#include <QPointer>

#include <memory>

namespace reedwise::test {

// The fakes behind one controller: store, player, microphone and the clock of its timers.
struct ScreenHarness {
    std::shared_ptr<FakeStoreState> store = std::make_shared<FakeStoreState>();
    std::shared_ptr<StoreGate> storeGate = std::make_shared<StoreGate>();
    std::shared_ptr<PlayerScript> player = std::make_shared<PlayerScript>();
    std::shared_ptr<FakeTimerSource> timers = std::make_shared<FakeTimerSource>();
    bool noStore = false;
    bool noAudioOutput = false;
    // Applied to each recorder when it is made.
    std::function<void(testing::FakeMicrophoneRecorder&)> setUpRecorder;
    QPointer<testing::FakeMicrophoneRecorder> recorder;
    int recordersMade = 0;

    PlatformServices services() {
        PlatformServices services;
        if (!noStore) {
            services.createPreferenceStore = [this]() -> std::unique_ptr<PreferenceStore> {
                return std::make_unique<GatedPreferenceStore>(store, storeGate);
            };
        }
        services.createAudioPlayer = [this]() -> std::unique_ptr<AudioPlayer> {
            if (noAudioOutput) {
                player->failEveryPlay = true;
            }
            return std::make_unique<ScriptedAudioPlayer>(player);
        };
        services.createMicrophoneRecorder = [this]() -> std::unique_ptr<MicrophoneRecorder> {
            auto made = std::make_unique<testing::FakeMicrophoneRecorder>();
            if (setUpRecorder) {
                setUpRecorder(*made);
            }
            recorder = made.get();
            ++recordersMade;
            return made;
        };
        return services;
    }

    ReedwiseScreenState::Parts parts() {
        ReedwiseScreenState::Parts parts;
        parts.timers = timers;
        return parts;
    }

    QStringList recorderCalls() const { return recorder ? recorder->calls : QStringList(); }
};

} // namespace reedwise::test
