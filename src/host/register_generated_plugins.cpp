#include "host/register_generated_plugins.h"

#include "platform/qt_audio_player.h"
#include "platform/qt_microphone_recorder.h"
#include "platform/qt_preference_store.h"
#include "platform/qt_url_opener.h"
#include "platform/qt_version_info.h"

namespace reedwise {

void RegisterGeneratedPlugins(PlatformServices& registry) {
    registry.createAudioPlayer = [] { return std::make_unique<QtAudioPlayer>(); };
    registry.createVersionInfo = [] { return std::make_unique<QtVersionInfo>(); };
    registry.createMicrophoneRecorder = [] { return std::make_unique<QtMicrophoneRecorder>(); };
    registry.createPreferenceStore = [] { return std::make_unique<QtPreferenceStore>(); };
    registry.createUrlOpener = [] { return std::make_unique<QtUrlOpener>(); };
}

} // namespace reedwise
