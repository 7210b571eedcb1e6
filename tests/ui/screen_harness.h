#pragma once

#include "bendometer/fake_microphone_recorder.h"
#include "gated_preference_store.h"
#include "support/fake_audio_player.h"
#include "support/fake_timer_source.h"

#include "audio/note_audio.h"
#include "music/errors.h"
#include "services/platform_services.h"
#include "services/url_opener.h"
#include "services/version_info.h"
#include "ui/controller/reedwise_screen_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <memory>

namespace reedwise::test {

struct ScreenHarness;

class FakeVersionInfo final : public VersionInfo {
public:
    explicit FakeVersionInfo(ScreenHarness& harness)
        : m_harness(harness) {}
    QCoro::Task<PackageInfo> request() override;

private:
    ScreenHarness& m_harness;
};

class FakeUrlOpener final : public UrlOpener {
public:
    explicit FakeUrlOpener(ScreenHarness& harness)
        : m_harness(harness) {}
    QCoro::Task<bool> open(const QString& address) override;

private:
    ScreenHarness& m_harness;
};

// The fakes behind one controller: store, player, microphone and the clock of its timers.
struct ScreenHarness {
    std::shared_ptr<FakeStoreState> store = std::make_shared<FakeStoreState>();
    std::shared_ptr<StoreGate> storeGate = std::make_shared<StoreGate>();
    std::shared_ptr<PlayerLog> player = std::make_shared<PlayerLog>();
    std::shared_ptr<FakeTimerSource> timers = std::make_shared<FakeTimerSource>();
    bool noStore = false;
    // The user's own tunings; none by default, whatever the machine's data folder holds.
    QString tuningFolder;
    // No audio player registered at all: every play fails.
    bool noAudioPlayer = false;
    // Applied to each recorder when it is made.
    std::function<void(test::FakeMicrophoneRecorder&)> setUpRecorder;
    QPointer<test::FakeMicrophoneRecorder> recorder;
    // What the version request gives; none makes it fail.
    std::optional<PackageInfo> version =
        PackageInfo{QStringLiteral("Reedwise"), QStringLiteral("1.2.0"), QStringLiteral("7")};
    int versionRequests = 0;
    // What opening an address gives; none makes it fail. No opener at all when noUrlOpener.
    std::optional<bool> urlOpened = true;
    bool noUrlOpener = false;
    QStringList openedAddresses;
    int recordersMade = 0;

    PlatformServices services() {
        PlatformServices services;
        if (!noStore) {
            services.createPreferenceStore = [this]() -> std::unique_ptr<PreferenceStore> {
                return std::make_unique<GatedPreferenceStore>(store, storeGate);
            };
        }
        if (!noAudioPlayer) {
            services.createAudioPlayer = [this]() -> std::unique_ptr<AudioPlayer> {
                return std::make_unique<FakeAudioPlayer>(player);
            };
        }
        services.createMicrophoneRecorder = [this]() -> std::unique_ptr<MicrophoneRecorder> {
            auto made = std::make_unique<test::FakeMicrophoneRecorder>();
            if (setUpRecorder) {
                setUpRecorder(*made);
            }
            recorder = made.get();
            ++recordersMade;
            return made;
        };
        services.createVersionInfo = [this]() -> std::unique_ptr<VersionInfo> {
            return std::make_unique<FakeVersionInfo>(*this);
        };
        if (!noUrlOpener) {
            services.createUrlOpener = [this]() -> std::unique_ptr<UrlOpener> {
                return std::make_unique<FakeUrlOpener>(*this);
            };
        }
        return services;
    }

    ReedwiseScreenState::Parts parts() {
        ReedwiseScreenState::Parts parts;
        parts.timers = timers;
        parts.tuningFolder = tuningFolder;
        return parts;
    }

    QStringList recorderCalls() const { return recorder ? recorder->calls : QStringList(); }

    ScreenHarness() = default;
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;
    // A save still under way when the test is over (its controller already gone) ends here,
    // within the test: left to the process's exit, its suspended steps would read as a leak.
    ~ScreenHarness() {
        QDeadlineTimer deadline(5000);
        while (store->activeWrites > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }
};

inline QCoro::Task<PackageInfo> FakeVersionInfo::request() {
    ++m_harness.versionRequests;
    if (!m_harness.version) {
        throw OperationError(QStringLiteral("нет сведений о версии"));
    }
    co_return *m_harness.version;
}

inline QCoro::Task<bool> FakeUrlOpener::open(const QString& address) {
    m_harness.openedAddresses.append(address);
    if (!m_harness.urlOpened) {
        throw OperationError(QStringLiteral("нет браузера"));
    }
    co_return *m_harness.urlOpened;
}

} // namespace reedwise::test
