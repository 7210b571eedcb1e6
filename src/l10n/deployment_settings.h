#pragma once

#include <QString>

namespace reedwise {

// Values of the deployment, fixed at build time (CMake cache variables
// REEDWISE_SUPPORT_PAGE_ADDRESS, REEDWISE_PARTNER_SITE_ADDRESS, REEDWISE_PARTNER_SITE_NAME).
QString supportPageAddress();
QString partnerSiteAddress();
QString partnerSiteName();

} // namespace reedwise
