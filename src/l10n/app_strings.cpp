#include "l10n/app_strings.h"

#include "l10n/interface_language.h"

#include <QTranslator>

#include <map>
#include <memory>

namespace reedwise {

namespace {

constexpr char mainContext[] = "Reedwise";
// The name of a language in itself: each translation gives its own.
struct CommentedText {
    const char* source;
    const char* comment;
};
constexpr CommentedText nativeName =
    QT_TRANSLATE_NOOP3("Reedwise", "English", "the name of this language in itself");

// The shipped translations, loaded once from the embedded .qm files and read-only afterwards.
class Translations {
public:
    Translations() {
        for (AppLanguage language : shippedLanguages()) {
            if (language == AppLanguage::en) {
                continue;
            }
            auto translator = std::make_unique<QTranslator>();
            const QString code = appLanguageName(language);
            if (translator->load(QStringLiteral(":/i18n/reedwise_") + code +
                                 QStringLiteral(".qm"))) {
                m_translators.emplace(code, std::move(translator));
            }
        }
    }

    const QTranslator* forCode(const QString& code) const {
        const auto found = m_translators.find(code);
        return found == m_translators.end() ? nullptr : found->second.get();
    }

private:
    std::map<QString, std::unique_ptr<QTranslator>> m_translators;
};

const Translations& translations() {
    static const Translations shipped;
    return shipped;
}

// A language subtag: "ru" in "ru", "ru-RU", "ru_UA.UTF-8".
QString languageSubtag(const QString& locale) {
    qsizetype end = 0;
    while (end < locale.size() && locale[end].isLetter()) {
        ++end;
    }
    return locale.left(end).toLower();
}

QString translated(const QLocale& locale, const char* context, const char* source,
                   const char* comment) {
    const QTranslator* translator = translations().forCode(appLanguageName(languageOf(locale)));
    if (translator) {
        QString text = translator->translate(context, source, comment);
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString::fromUtf8(source);
}

} // namespace

QString uiText(const QLocale& context, const char* source) {
    return translated(context, mainContext, source, nullptr);
}

QString uiText(const QLocale& context, const QString& source) {
    return translated(context, mainContext, source.toUtf8().constData(), nullptr);
}

QString uiText(const QLocale& context, const char* textContext, const QString& source) {
    return translated(context, textContext, source.toUtf8().constData(), nullptr);
}

QString uiText(const InterfaceLanguage& context, const char* source) {
    return uiText(context.locale(), source);
}

QLocale languageLocale(AppLanguage language) {
    if (language == AppLanguage::system) {
        language = AppLanguage::en;
    }
    return QLocale(appLanguageName(language));
}

AppLanguage languageOf(const QLocale& locale) {
    const AppLanguage language = appLanguageFromName(languageSubtag(locale.name()));
    return language == AppLanguage::system ? AppLanguage::en : language;
}

QString languageNativeName(AppLanguage language) {
    return translated(languageLocale(language), mainContext, nativeName.source, nativeName.comment);
}

QLocale resolveLocale(AppLanguage language, const QStringList& preferredLanguages) {
    if (language == AppLanguage::system && !preferredLanguages.isEmpty()) {
        // Only the first preference counts: a later entry does not change the language.
        language = appLanguageFromName(languageSubtag(preferredLanguages.first()));
    }
    return languageLocale(language);
}

} // namespace reedwise
