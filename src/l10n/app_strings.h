#pragma once

#include "settings/app_language.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace reedwise {

class InterfaceLanguage;

// Every interface text is an English source text marked QT_TRANSLATE_NOOP("Reedwise", ...),
// collected by lupdate into translations/reedwise_<code>.ts. uiText gives it in the language of
// the locale: that language's translation, else the source text itself. Composed texts are
// whole sentences with %1 placeholders, filled in after the lookup. Not named tr: inside a
// QObject subclass QObject::tr would hide it.
QString uiText(const QLocale& context, const char* source);
QString uiText(const QLocale& context, const QString& source);
QString uiText(const InterfaceLanguage& context, const char* source);
// A source text marked QT_TRANSLATE_NOOP with a context of its own (textContext): a name that
// must not take the translation of its homonym.
QString uiText(const QLocale& context, const char* textContext, const QString& source);

// The locale a shipped language selects.
QLocale languageLocale(AppLanguage language);
// The shipped language a locale speaks by its language subtag; en when none.
AppLanguage languageOf(const QLocale& locale);
// A shipped language's name in itself, as the language menu shows it; never translated.
QString languageNativeName(AppLanguage language);

// The locale in force for a language choice. system follows the first of the operating
// system's preferred languages (QLocale::system().uiLanguages()): a shipped language when its
// subtag is that language's code, whatever the region; English otherwise, and when the list is
// empty.
QLocale resolveLocale(AppLanguage language, const QStringList& preferredLanguages);

} // namespace reedwise
