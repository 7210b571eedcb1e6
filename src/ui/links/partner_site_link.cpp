#include "ui/links/partner_site_link.h"

#include "l10n/deployment_settings.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/kit/link_button.h"
#include "ui/theme/palette.h"

#include <QHBoxLayout>
#include <QPointer>

namespace reedwise {

namespace {

QFont partnerFont(double textScale) {
    QFont font(QStringLiteral("Oswald"));
    font.setPixelSize(std::max(1, int(std::lround(16 * textScale))));
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

PartnerSiteLink::PartnerSiteLink(ReedwiseScreenState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_link(new LinkButton(QStringLiteral("partner-site-link"), partnerSiteName(),
                            partnerFont(state.textScale()), QColor::fromRgba(palette::ink), this)) {
    setObjectName(QStringLiteral("partner-site-row"));
    m_link->setShrinkToFit(true);
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 8);
    row->addWidget(m_link, 0, Qt::AlignHCenter);
    QPointer<ReedwiseScreenState> target(&state);
    connect(m_link, &LinkButton::clicked, this, [target] {
        if (target) {
            target->openPartnerSite();
        }
    });
    connect(&state, &ReedwiseScreenState::changed, this, &PartnerSiteLink::refresh);
    refresh();
}

void PartnerSiteLink::refresh() {
    const double scale = m_state.textScale() > 0 ? m_state.textScale() : 1.0;
    if (scale == m_textScale) {
        return;
    }
    m_textScale = scale;
    m_link->setLinkFont(partnerFont(scale));
}

} // namespace reedwise
