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
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    }
}

bool InterfaceLanguage::qtTranslationsInstalled() const {
    return m_qtTranslator != nullptr;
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

    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    if (languageOf(m_locale) == AppLanguage::en || !QCoreApplication::instance()) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // Debian's qt6-translations-l10n; without it Qt's own texts stay in English.
    if (translator->load(m_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        m_qtTranslator = std::move(translator);
    }
}

} // namespace reedwise
