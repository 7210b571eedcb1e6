#pragma once

#include "settings/app_language.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QTranslator;

namespace reedwise {

// The interface language of the running application, held by the root. It resolves the
// user's choice to a locale, makes that locale the default one (QLocale::setDefault) and
// installs Qt's own translations for it (none for English, the source language), so that
// standard dialog buttons and context menus follow the chosen language too.
class InterfaceLanguage : public QObject {
    Q_OBJECT

public:
    using PreferredLanguages = std::function<QStringList()>;

    // Starts with currentLanguage system, following QLocale::system().uiLanguages().
    explicit InterfaceLanguage(QObject* parent = nullptr);
    // preferredLanguages stands in for the operating system's list (tests).
    explicit InterfaceLanguage(PreferredLanguages preferredLanguages, QObject* parent = nullptr);
    ~InterfaceLanguage() override;

    AppLanguage currentLanguage() const { return m_currentLanguage; }
    const QLocale& locale() const { return m_locale; }
    // Whether Qt's own translations are installed in the application now.
    bool qtTranslationsInstalled() const;

    // Does nothing (and answers false) when language is already the current one. Otherwise
    // applies it and emits languageChanged, on which the root rebuilds the interface. Stores
    // nothing: the caller saves the choice with the settings.
    bool setLanguage(AppLanguage language);

signals:
    void languageChanged(reedwise::AppLanguage language);

private:
    void apply();

    PreferredLanguages m_preferredLanguages;
    AppLanguage m_currentLanguage = AppLanguage::system;
    QLocale m_locale;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

} // namespace reedwise
