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
// Inside a QObject subclass, call it as reedwise::tr: QObject::tr hides it there.
QString tr(const QLocale& context, const QString& russian,
           const std::optional<QString>& english = std::nullopt);
QString tr(const InterfaceLanguage& context, const QString& russian,
           const std::optional<QString>& english = std::nullopt);

// The locale in force for a language choice. system follows the first of the operating
// system's preferred languages (QLocale::system().uiLanguages()): Russian when its language
// subtag is "ru", whatever the region; English otherwise, and when the list is empty.
QLocale resolveLocale(AppLanguage language, const QStringList& preferredLanguages);

} // namespace reedwise
