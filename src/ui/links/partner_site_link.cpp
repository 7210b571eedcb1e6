/*
 * Builds a centred link in a row and runs the given callback when it is clicked. The text scale
 * goes through setTextScale() both at construction and later, so checking and font building happen
 * in one place.
 */
#include "ui/links/partner_site_link.h"

#include "l10n/deployment_settings.h"
#include "presentation/palette.h"
#include "ui/kit/link_button.h"

#include <QHBoxLayout>

#include <cmath>

namespace reedwise {

namespace {

QFont partnerFont(double textScale) {
    QFont font(QStringLiteral("Oswald"));
    // Rounds to whole pixels, with 1 as the floor because Qt rejects a pixel size of zero: a scale
    // of 1.25 gives 20.
    font.setPixelSize(std::max(1, int(std::lround(16 * textScale))));
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

PartnerSiteLink::PartnerSiteLink(double textScale, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
    , m_link(new LinkButton(QStringLiteral("partner-site-link"), partnerSiteName(),
                            partnerFont(1.0), QColor::fromRgba(palette::ink), this))
    , m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("partner-site-row"));
    m_link->setShrinkToFit(true);
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 8);
    row->addWidget(m_link, 0, Qt::AlignHCenter);
    connect(m_link, &LinkButton::clicked, this, [this] {
        if (m_onOpen) {
            m_onOpen();
        }
    });
    setTextScale(textScale);
}

void PartnerSiteLink::setTextScale(double textScale) {
    // Zero, negative, infinite and NaN scales fall back to 1. The stored scale starts at 0, which
    // can't equal a checked one, so the constructor's call does set the font.
    const double scale = textScale > 0 && std::isfinite(textScale) ? textScale : 1.0;
    if (scale == m_textScale) {
        return;
    }
    m_textScale = scale;
    m_link->setLinkFont(partnerFont(scale));
}

} // namespace reedwise
