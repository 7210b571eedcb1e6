#pragma once

#include <QCoroTask>
#include <QString>

namespace reedwise {

// Opens a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Resolves to false when no handler accepted the address.
    virtual QCoro::Task<bool> open(const QString& address) = 0;
};

} // namespace reedwise
