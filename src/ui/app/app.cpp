#include "ui/app/app.h"

#include "presentation/palette.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/theme/poster_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace reedwise {

ReedwiseApp::ReedwiseApp(PlatformServices services, QWidget* parent)
    : ReedwiseApp(std::move(services), nullptr, ScreenStateParts{}, parent) {}

ReedwiseApp::ReedwiseApp(PlatformServices services, InterfaceLanguage::PreferredLanguages preferred,
                         ScreenStateParts parts, QWidget* parent)
    : QWidget(parent)
    , m_language(preferred ? new InterfaceLanguage(std::move(preferred), this)
                           : new InterfaceLanguage(this)) {
    setObjectName(QStringLiteral("reedwise-app"));
    applyTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screen = new ReedwiseScreen(
        std::move(services), *m_language, [this](AppLanguage language) { setLanguage(language); },
        std::move(parts), this);
    layout->addWidget(m_screen);
    // A new language rebuilds every view in it; the controller and its state stay.
    connect(m_language, &InterfaceLanguage::languageChanged, m_screen,
            [this] { m_screen->applyLanguage(); });
}

void ReedwiseApp::applyTheme() {
    // The style sheet would otherwise freeze every font at its size when first polished, so
    // that the text zoom (the application font) never reached the views under it.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    loadPosterFonts();
    const PosterTheme theme = posterTheme();
    setPalette(theme.palette());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(palette::band)); // behind the screen
    setPalette(pal);
    setStyleSheet(theme.styleSheet());
}

} // namespace reedwise
