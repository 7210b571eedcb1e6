#pragma once

#include "services/version_info.h"

namespace reedwise {

// Reads the name and version set on the application object.
class QtVersionInfo final : public VersionInfo {
public:
    QCoro::Task<PackageInfo> request() override;
};

} // namespace reedwise
