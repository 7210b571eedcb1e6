#include "settings/app_language.h"

#include <array>

namespace reedwise {

namespace {

struct LanguageName {
    AppLanguage language;
    const char* code;
};

#define REEDWISE_LANGUAGE_ENTRY(code) LanguageName{AppLanguage::code, #code},
constexpr std::array languageNames{REEDWISE_INTERFACE_LANGUAGES(REEDWISE_LANGUAGE_ENTRY)};
#undef REEDWISE_LANGUAGE_ENTRY

#define REEDWISE_LANGUAGE_VALUE(code) AppLanguage::code,
constexpr std::array languages{REEDWISE_INTERFACE_LANGUAGES(REEDWISE_LANGUAGE_VALUE)};
#undef REEDWISE_LANGUAGE_VALUE

} // namespace

std::span<const AppLanguage> shippedLanguages() {
    return languages;
}

QString appLanguageName(AppLanguage language) {
    for (const LanguageName& entry : languageNames) {
        if (entry.language == language) {
            return QLatin1String(entry.code);
        }
    }
    return QStringLiteral("system");
}

AppLanguage appLanguageFromName(const QString& name) {
    for (const LanguageName& entry : languageNames) {
        if (name == QLatin1String(entry.code)) {
            return entry.language;
        }
    }
    return AppLanguage::system;
}

} // namespace reedwise
