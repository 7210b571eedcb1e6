#include "host/register_generated_plugins.h"

#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"
#include "platform/engine_microphone_recorder.h"
#include "platform/qt_preference_store.h"
#include "platform/qt_url_opener.h"
#include "platform/qt_version_info.h"

namespace reedwise {

void RegisterGeneratedPlugins(PlatformServices& registry) {
    // One connection to the sound server for the player and the microphone; it opens at their
    // first use and goes with the last of the registry, the player and the recorder.
    const auto engine = std::make_shared<AudioEngine>();
    registry.createAudioPlayer = [engine] { return std::make_unique<EngineAudioPlayer>(engine); };
    registry.createVersionInfo = [] { return std::make_unique<QtVersionInfo>(); };
    registry.createMicrophoneRecorder = [engine] {
        return std::make_unique<EngineMicrophoneRecorder>(engine);
    };
    registry.createPreferenceStore = [] { return std::make_unique<QtPreferenceStore>(); };
    registry.createUrlOpener = [] { return std::make_unique<QtUrlOpener>(); };
}

} // namespace reedwise
