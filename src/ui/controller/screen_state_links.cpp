/*
 * Changes the interface language, fetches the version information and opens external pages on
 * behalf of the controller. fetchPackageInfo() and openExternalLink() wait for a service while the
 * controller may be destroyed, so they test a QPointer before they touch a member again. A
 * delivered version is stored and announced with changed(), after which versionLine() has text to
 * return, while a link that fails to open ends in notify().
 */
#include "ui/controller/reedwise_screen_state.h"

#include "l10n/app_strings.h"
#include "l10n/deployment_settings.h"
#include "l10n/interface_language.h"
#include "services/url_opener.h"

#include <QPointer>

namespace reedwise {

// m_settings is replaced first, so that changed() and the language callback already find the new
// language there.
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
    // Raised before the fetch starts and not lowered when it fails, so repeated calls lead to a
    // single request.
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
    // The order matters: self has to be tested before shown() is called through it.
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

QCoro::Task<void> ReedwiseScreenState::openSupportPage() {
    co_await openExternalLink(
        supportPageAddress(),
        text(QT_TRANSLATE_NOOP("Reedwise", "Could not open the support page.")));
}

QCoro::Task<void> ReedwiseScreenState::openPartnerSite() {
    //: the partner site's name
    co_await openExternalLink(
        partnerSiteAddress(),
        text(QT_TRANSLATE_NOOP("Reedwise", "Could not open %1.")).arg(partnerSiteName()));
}

// Both strings are taken by value, because the coroutine still needs the message after its wait.
QCoro::Task<void> ReedwiseScreenState::openExternalLink(QString address, QString failureMessage) {
    QPointer<ReedwiseScreenState> self(this);
    // Kept by the coroutine: the request may outlive the controller.
    std::shared_ptr<UrlOpener> opener;
    if (m_services.createUrlOpener) {
        opener = m_services.createUrlOpener();
    }
    bool opened = false;
    try {
        if (opener) {
            opened = co_await opener->open(address);
        }
    } catch (...) {
        // Reported below like a refusal.
    }
    // A missing opener, an exception and a plain refusal all arrive here with opened still false.
    if (!opened && self) {
        notify(failureMessage);
    }
}

QString ReedwiseScreenState::versionLine() const {
    if (!m_packageInfo || m_packageInfo->version.isEmpty()) {
        return {};
    }
    // Version "1.4.0" with build "7" gives "1.4.0+7"; an empty build number leaves "1.4.0".
    QString version = m_packageInfo->version;
    if (!m_packageInfo->buildNumber.isEmpty()) {
        version += QLatin1Char('+') + m_packageInfo->buildNumber;
    }
    //: the program's version
    return text(QT_TRANSLATE_NOOP("Reedwise", "Version %1")).arg(version);
}

} // namespace reedwise
