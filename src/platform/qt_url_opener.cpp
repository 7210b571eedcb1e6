#include "platform/qt_url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace reedwise {

QCoro::Task<bool> QtUrlOpener::open(const QString& address) {
    // Only web addresses: a deployment value must never launch a local file or program.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        co_return false;
    }
    co_return QDesktopServices::openUrl(url);
}

} // namespace reedwise
