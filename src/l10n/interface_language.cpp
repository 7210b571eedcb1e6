#include "l10n/interface_language.h"

#include "l10n/app_strings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace reedwise {

namespace {

QStringList systemPreferredLanguages() {
    return QLocale::system().uiLanguages();
}

} // namespace

InterfaceLanguage::InterfaceLanguage(QObject* parent)
    : InterfaceLanguage(&systemPreferredLanguages, parent) {}

InterfaceLanguage::InterfaceLanguage(PreferredLanguages preferredLanguages, QObject* parent)
    : QObject(parent)
    , m_preferredLanguages(std::move(preferredLanguages)) {
    if (!m_preferredLanguages) {
        m_preferredLanguages = &systemPreferredLanguages;
    }
    apply();
}

InterfaceLanguage::~InterfaceLanguage() {
    if (m_translatorInstalled) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
}

bool InterfaceLanguage::isRussian() const {
    return reedwise::isRussian(m_locale);
}

bool InterfaceLanguage::qtTranslationsInstalled() const {
    return m_translatorInstalled;
}

bool InterfaceLanguage::setLanguage(AppLanguage language) {
    if (language == m_currentLanguage) {
        return false;
    }
    m_currentLanguage = language;
    apply();
    emit languageChanged(language);
    return true;
}

void InterfaceLanguage::apply() {
    m_locale = resolveLocale(m_currentLanguage, m_preferredLanguages());
    QLocale::setDefault(m_locale);

    const bool wantRussian = reedwise::isRussian(m_locale);
    if (wantRussian && !m_translatorInstalled && QCoreApplication::instance()) {
        if (!m_qtTranslator) {
            auto translator = std::make_unique<QTranslator>();
            // Debian's qt6-translations-l10n; without it Qt's own texts stay in English.
            if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                                 QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                m_qtTranslator = std::move(translator);
            }
        }
        if (m_qtTranslator) {
            m_translatorInstalled = QCoreApplication::installTranslator(m_qtTranslator.get());
        }
    } else if (!wantRussian && m_translatorInstalled) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_translatorInstalled = false;
    }
}

} // namespace reedwise
