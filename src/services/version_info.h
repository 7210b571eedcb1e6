#pragma once

#include <QCoroTask>
#include <QString>

namespace reedwise {

struct PackageInfo {
    QString appName;
    QString version;     // for example "1.0.0"
    QString buildNumber; // for example "1"
};

// The application's name, version text and build number.
class VersionInfo {
public:
    virtual ~VersionInfo() = default;
    // Throws OperationError when the information is not available.
    virtual QCoro::Task<PackageInfo> request() = 0;
};

} // namespace reedwise
