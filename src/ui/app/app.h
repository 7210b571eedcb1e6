#pragma once

#include "l10n/interface_language.h"
#include "services/platform_services.h"

#include <QWidget>

namespace reedwise {

class ReedwiseScreen;
struct ScreenStateParts;

// The application root: applies the poster theme, holds the interface language and shows
// the one screen, which it rebuilds in the new language when the language changes.
class ReedwiseApp : public QWidget {
    Q_OBJECT
public:
    explicit ReedwiseApp(PlatformServices services, QWidget* parent = nullptr);
    // For tests: the operating system's language list and replaced controller parts.
    ReedwiseApp(PlatformServices services, InterfaceLanguage::PreferredLanguages preferred,
                ScreenStateParts parts, QWidget* parent = nullptr);

    // The interface language (system at start), with Qt's own texts installed in it.
    InterfaceLanguage& language() { return *m_language; }
    ReedwiseScreen* screen() const { return m_screen; }
    void setLanguage(AppLanguage language) { m_language->setLanguage(language); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void applyStyleSheet();

    InterfaceLanguage* m_language;
    ReedwiseScreen* m_screen = nullptr;
    QString m_styleSheet;
    bool m_styleSheetApplied = false;
};

} // namespace reedwise
