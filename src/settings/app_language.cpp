#include "settings/app_language.h"

namespace reedwise {

QString appLanguageName(AppLanguage language) {
    switch (language) {
    case AppLanguage::ru:
        return QStringLiteral("ru");
    case AppLanguage::en:
        return QStringLiteral("en");
    case AppLanguage::system:
        break;
    }
    return QStringLiteral("system");
}

AppLanguage appLanguageFromName(const QString& name) {
    if (name == QLatin1String("ru")) {
        return AppLanguage::ru;
    }
    if (name == QLatin1String("en")) {
        return AppLanguage::en;
    }
    return AppLanguage::system;
}

} // namespace reedwise
