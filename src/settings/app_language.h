#pragma once

#include <QString>

#include <span>

namespace reedwise {

// The shipped interface languages, in the order of the language menu. A code is a language's
// stored name and the language subtag of its locale. Adding a language takes its
// translations/reedwise_<code>.ts and its code here; en is the language of the source texts.
#define REEDWISE_INTERFACE_LANGUAGES(language) language(ru) language(en)

#define REEDWISE_LANGUAGE_MEMBER(code) code,
// The user's choice of interface language: system, or one of the shipped languages.
enum class AppLanguage { system, REEDWISE_INTERFACE_LANGUAGES(REEDWISE_LANGUAGE_MEMBER) };
#undef REEDWISE_LANGUAGE_MEMBER

// Every shipped language, in menu order (system is not one of them).
std::span<const AppLanguage> shippedLanguages();

QString appLanguageName(AppLanguage language);
// The code of a shipped language selects it; any other text means system.
AppLanguage appLanguageFromName(const QString& name);

} // namespace reedwise
