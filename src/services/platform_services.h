#pragma once

#include <functional>
#include <memory>

namespace reedwise {

class AudioPlayer;
class VersionInfo;
class MicrophoneRecorder;
class PreferenceStore;
class UrlOpener;

// The native sides of the platform services, registered by the host at start.
// The application creates each service on first use through these factories;
// tests fill them with fakes.
struct PlatformServices {
    std::function<std::unique_ptr<AudioPlayer>()> createAudioPlayer;
    std::function<std::unique_ptr<VersionInfo>()> createVersionInfo;
    std::function<std::unique_ptr<MicrophoneRecorder>()> createMicrophoneRecorder;
    std::function<std::unique_ptr<PreferenceStore>()> createPreferenceStore;
    std::function<std::unique_ptr<UrlOpener>()> createUrlOpener;
};

} // namespace reedwise
