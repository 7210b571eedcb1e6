#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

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

void ReedwiseScreenState::languageApplied() {
    if (shown()) {
        emit changed();
    }
}

} // namespace reedwise
