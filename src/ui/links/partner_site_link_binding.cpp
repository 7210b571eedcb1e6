// The footer link's side of the screen controller: it follows the text scale and opens the
// partner site through the controller.
#include "ui/links/partner_site_link.h"

#include "ui/controller/reedwise_screen_state.h"

#include <QPointer>

namespace reedwise {

PartnerSiteLink::PartnerSiteLink(ReedwiseScreenState& state, QWidget* parent)
    : PartnerSiteLink(
          state.textScale(),
          [target = QPointer<ReedwiseScreenState>(&state)] {
              if (target) {
                  target->openPartnerSite();
              }
          },
          parent) {
    QPointer<ReedwiseScreenState> source(&state);
    connect(&state, &ReedwiseScreenState::changed, this, [this, source] {
        if (source) {
            setTextScale(source->textScale());
        }
    });
}

} // namespace reedwise
