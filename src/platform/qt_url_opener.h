#pragma once

#include "services/url_opener.h"

namespace reedwise {

class QtUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> open(const QString& address) override;
};

} // namespace reedwise
