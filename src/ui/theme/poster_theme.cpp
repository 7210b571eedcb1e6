#include "ui/theme/poster_theme.h"
#include "presentation/palette.h"

#include <QFontDatabase>
#include <QResource>

#include <algorithm>
#include <optional>

// The resources live in a static library, so they have to be registered by name, and
// Q_INIT_RESOURCE must be used outside any namespace. The fallback fonts, which a system with
// Roboto and DejaVu Sans never reads, are a resource of their own: the program's link keeps
// them apart from the data the start reads.
static void initReedwiseUiResources() {
    Q_INIT_RESOURCE(reedwise_ui);
    Q_INIT_RESOURCE(fallback_fonts);
}

namespace reedwise {

namespace {

QFont oswald(double pixelSize, QFont::Weight weight, std::optional<double> spacing) {
    QFont font(QStringLiteral("Oswald"));
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    if (spacing) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, *spacing);
    }
    return font;
}

// Registers a font stored uncompressed in the resources straight from the program's image: no
// copy on the heap, and only the pages the font engine reads are brought in.
bool addResourceFont(const char* path) {
    const QResource resource{QString::fromLatin1(path)};
    if (!resource.isValid()) {
        return false;
    }
    const QByteArray data =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                      qsizetype(resource.size()))
            : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data) >= 0;
}

QString colorName(QRgb rgb) {
    return QColor::fromRgba(rgb).name(QColor::HexRgb);
}

// A translucent colour as the style sheet writes it: rgba(r,g,b,alpha 0..255).
QString translucentName(QRgb rgb) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(rgb))
        .arg(qGreen(rgb))
        .arg(qBlue(rgb))
        .arg(qAlpha(rgb));
}

} // namespace

QPalette PosterTheme::palette() const {
    const QColor ink = QColor::fromRgba(palette::ink);
    const QColor white = QColor::fromRgba(palette::white);
    const QColor text = QColor::fromRgba(palette::text);
    const QColor hairline = QColor::fromRgba(palette::hairline);
    QPalette pal;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Window, white);
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Base, white);
        pal.setColor(group, QPalette::AlternateBase, QColor::fromRgba(palette::band));
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::PlaceholderText, hairline);
        pal.setColor(group, QPalette::Button, white);
        pal.setColor(group, QPalette::ButtonText, ink);
        pal.setColor(group, QPalette::BrightText, white);
        pal.setColor(group, QPalette::Highlight, ink);
        pal.setColor(group, QPalette::HighlightedText, white);
        pal.setColor(group, QPalette::Link, ink);
        pal.setColor(group, QPalette::LinkVisited, ink);
        pal.setColor(group, QPalette::ToolTipBase, ink);
        pal.setColor(group, QPalette::ToolTipText, white);
        pal.setColor(group, QPalette::Mid, hairline);
    }
    // Disabled roles: the ink and text faded, as the toolkit derives them.
    QColor faded = text;
    faded.setAlphaF(0.38);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    pal.setColor(QPalette::Disabled, QPalette::Text, faded);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
    pal.setColor(QPalette::Disabled, QPalette::Window, white);
    pal.setColor(QPalette::Disabled, QPalette::Base, white);
    pal.setColor(QPalette::Disabled, QPalette::Button, white);
    return pal;
}

QString PosterTheme::styleSheet() const {
    const QString ink = colorName(palette::ink);
    const QString white = colorName(palette::white);
    const QString brick = colorName(palette::brickRed);
    const QString text = colorName(palette::text);
    const QString hair = colorName(palette::hairline);
    const QString chipChecked = colorName(palette::chipSelectedFill);
    const QString disabledText = translucentName(palette::disabledText);
    const QString disabledBorder = translucentName(palette::disabledBorder);
    const QString hover = translucentName(palette::iconButtonHover);
    const QString pressed = translucentName(palette::iconButtonPressed);
    // Basic shape: radius 3 with a 1-wide hairline; outlined buttons in ink, filled buttons
    // ink with a brick-red edge; input fields white, 2-wide brick red when focused.
    return QStringLiteral(
               "QPushButton { color: %1; background: %2; border: 1px solid %1; border-radius: 3px;"
               " padding: 4px 12px; }"
               "QPushButton:disabled { color: %6; border-color: %7; }"
               "QPushButton[filled=\"true\"] { color: %2; background: %1; border: 1px solid %3; }"
               "QPushButton[chip=\"true\"] { color: %4; background: %2; border: 1px solid %5;"
               " padding: 2px 6px; }"
               "QPushButton[chip=\"true\"]:checked { background: %8; }"
               "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { color: %4; background: %2;"
               " border: 1px solid %5; border-radius: 3px; padding: 4px 6px; }"
               "QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus {"
               " border: 2px solid %3; }"
               "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %5; }"
               "QWidget[bottomSheet=\"true\"] { background: %2; border: 1px solid %5;"
               " border-top-left-radius: 8px; border-top-right-radius: 8px; }"
               "QToolButton { border: none; background: transparent; border-radius: 24px; }"
               "QToolButton:hover { background: %9; }"
               "QToolButton:pressed { background: %10; }")
        .arg(ink, white, brick, text, hair, disabledText, disabledBorder, chipChecked, hover)
        .arg(pressed);
}

QFont PosterTheme::titleLarge(double textScale) const {
    return oswald(24 * textScale, QFont::DemiBold, 0.5);
}

QFont PosterTheme::titleMedium(double textScale) const {
    return oswald(18 * textScale, QFont::Medium, std::nullopt);
}

QFont PosterTheme::appBarTitle(double textScale) const {
    return oswald(28 * textScale, QFont::DemiBold, 1.2);
}

PosterTheme posterTheme() {
    loadPosterFonts(); // the title styles need Oswald
    return {};
}

void initPosterResources() {
    static const bool registered = [] {
        initReedwiseUiResources();
        return true;
    }();
    Q_UNUSED(registered);
}

bool loadPosterFonts() {
    static const bool loaded = [] {
        initPosterResources();
        bool ok = true;
        for (const char* file : {":/fonts/Oswald_500Medium.ttf", ":/fonts/Oswald_600SemiBold.ttf",
                                 ":/fonts/ReedwiseNotes-Bold.ttf"}) {
            ok = addResourceFont(file) && ok;
        }
        // Roboto only where the system lacks its bold face: the shipped copy is the charts'
        // fallback.
        if (!QFontDatabase::styles(QStringLiteral("Roboto")).contains(QStringLiteral("Bold"))) {
            ok = addResourceFont(":/fonts/Roboto-Bold.ttf") && ok;
        }
        // The bold ♭ and ♯ beside Roboto's digits, which has neither sign.
        if (!QFontDatabase::styles(QStringLiteral("DejaVu Sans"))
                 .contains(QStringLiteral("Bold"))) {
            ok = addResourceFont(":/fonts/DejaVuSans-Bold.ttf") && ok;
        }
        return ok;
    }();
    return loaded && QFontDatabase::hasFamily(QStringLiteral("Oswald")) &&
           QFontDatabase::hasFamily(noteFaceFamily()) &&
           QFontDatabase::hasFamily(QStringLiteral("Roboto"));
}

} // namespace reedwise
