#include "ui/app/app.h"

#include "presentation/palette.h"
#include "ui/kit/icon_button.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/theme/poster_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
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
    // The style sheet reaches the whole application only once something it styles appears
    // beyond the first screen: under a style sheet every widget costs its rules and their
    // caches, and the first screen's widgets paint themselves.
    m_styleSheet = theme.styleSheet();
    qApp->installEventFilter(this);
}

namespace {

bool underStyleSheet(const QWidget* widget) {
    return widget->style()->inherits("QStyleSheetStyle");
}

// What the poster style sheet has rules for, or may hold something it has: windows (dialogs,
// menus, file and print dialogs), push buttons, fields, tool buttons, lines, bottom sheets.
bool styledBySheet(const QWidget* widget) {
    if (widget->isWindow()) {
        return true;
    }
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        widget->property("bottomSheet").toBool()) {
        return true;
    }
    // Icon buttons paint the sheet's look themselves; other tool buttons (in Qt's dialogs) need it.
    if (qobject_cast<const QToolButton*>(widget) && !qobject_cast<const IconButton*>(widget)) {
        return true;
    }
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

} // namespace

bool ReedwiseApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish && watched->isWidgetType() && !m_styleSheetApplied) {
        const auto* widget = static_cast<QWidget*>(watched);
        bool within = false;
        for (const QWidget* up = widget->parentWidget(); up && !within; up = up->parentWidget()) {
            within = up == this;
        }
        // Applied before the widget is polished, so it never shows without its look.
        if (within && !underStyleSheet(widget) && styledBySheet(widget)) {
            applyStyleSheet();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReedwiseApp::applyStyleSheet() {
    m_styleSheetApplied = true;
    qApp->removeEventFilter(this);
    setStyleSheet(m_styleSheet);
}

} // namespace reedwise
