#include "ui/controller/reedwise_screen_state.h"

#include "l10n/app_strings.h"
#include "l10n/deployment_settings.h"
#include "l10n/interface_language.h"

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

QCoro::Task<void> ReedwiseScreenState::openExternalLink(QString address, QString failureMessage) {
    QPointer<ReedwiseScreenState> self(this);
    if (!m_urlOpener && m_services.createUrlOpener) {
        m_urlOpener = m_services.createUrlOpener();
    }
    // Kept by the coroutine: an answer may come after the controller is gone.
    const std::shared_ptr<UrlOpener> opener = m_urlOpener;
    bool opened = false;
    if (opener) {
        try {
            opened = co_await opener->open(address);
        } catch (...) {
            opened = false;
        }
    }
    if (!opened && self && self->shown()) {
        notify(failureMessage);
    }
}

QCoro::Task<void> ReedwiseScreenState::openSupportPage() {
    co_await openExternalLink(
        supportPageAddress(),
        reedwise::tr(m_language, QStringLiteral("Не удалось открыть страницу поддержки.")));
}

QCoro::Task<void> ReedwiseScreenState::openPartnerSite() {
    co_await openExternalLink(partnerSiteAddress(),
                              reedwise::tr(m_language, QStringLiteral("Не удалось открыть ") +
                                                           partnerSiteName() +
                                                           QStringLiteral(".")));
}

QString ReedwiseScreenState::versionLine() const {
    if (!m_packageInfo || m_packageInfo->version.isEmpty()) {
        return {};
    }
    QString line = reedwise::tr(m_language, QStringLiteral("Версия ")) + m_packageInfo->version;
    if (!m_packageInfo->buildNumber.isEmpty()) {
        line += QLatin1Char('+') + m_packageInfo->buildNumber;
    }
    return line;
}

} // namespace reedwise
