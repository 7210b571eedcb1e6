#pragma once

#include <QString>

namespace reedwise {

// The user's choice of interface language. A member's name is its stored form and, for ru
// and en, the language code of the locale it selects.
enum class AppLanguage { system, ru, en };

QString appLanguageName(AppLanguage language);
// Exactly "ru" or "en" select that language; any other text means system.
AppLanguage appLanguageFromName(const QString& name);

} // namespace reedwise
