#pragma once

#include "settings/app_language.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace reedwise {

class InterfaceLanguage;

// Russian text -> English text, looked up by the whole, exact text. Two entries contain
// partnerSiteName.
const QHash<QString, QString>& translations();

// True when the language of the locale in force is Russian ("ru").
bool isRussian(const QLocale& context);
bool isRussian(const InterfaceLanguage& context);

// The interface text for a Russian base text: the Russian text itself when the interface is
// Russian; otherwise english when given, else the table's English text, else the Russian text.
// Texts composed at run time pass english; constant texts are in the table only. Not named tr:
// inside a QObject subclass QObject::tr would hide it and give the Russian text untranslated.
QString uiText(const QLocale& context, const QString& russian,
               const std::optional<QString>& english = std::nullopt);
QString uiText(const InterfaceLanguage& context, const QString& russian,
               const std::optional<QString>& english = std::nullopt);

// The locale in force for a language choice. system follows the first of the operating
// system's preferred languages (QLocale::system().uiLanguages()): Russian when its language
// subtag is "ru", whatever the region; English otherwise, and when the list is empty.
QLocale resolveLocale(AppLanguage language, const QStringList& preferredLanguages);

} // namespace reedwise
