#pragma once

#include "l10n/interface_language.h"

#include <QObject>

namespace reedwise {

// The root's one piece of state: the interface language (system at start), with Qt's own
// texts installed in that language.
class ReedwiseAppState : public QObject {
    Q_OBJECT
public:
    explicit ReedwiseAppState(QObject* parent = nullptr);
    // preferredLanguages stands in for the operating system's list (tests).
    explicit ReedwiseAppState(InterfaceLanguage::PreferredLanguages preferredLanguages,
                              QObject* parent = nullptr);

    AppLanguage currentLanguage() const { return m_language.currentLanguage(); }
    const InterfaceLanguage& language() const { return m_language; }

    // When the language differs from the current one: apply it and emit languageChanged, on
    // which the root rebuilds; otherwise nothing.
    void setLanguage(AppLanguage language);

signals:
    void languageChanged(reedwise::AppLanguage language);

private:
    InterfaceLanguage m_language;
};

} // namespace reedwise
