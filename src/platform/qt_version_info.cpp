#include "platform/qt_version_info.h"

#include "services/errors.h"

#include <QCoreApplication>

#ifndef REEDWISE_BUILD_NUMBER
#define REEDWISE_BUILD_NUMBER "1"
#endif

namespace reedwise {

QCoro::Task<PackageInfo> QtVersionInfo::request() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        throw OperationError(QStringLiteral("The application version is unavailable"));
    }
    co_return PackageInfo{QCoreApplication::applicationName(), version,
                          QStringLiteral(REEDWISE_BUILD_NUMBER)};
}

} // namespace reedwise
