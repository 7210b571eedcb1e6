#include "host/instance_request.h"

#include <QFile>

#include <climits>

namespace reedwise {

namespace {

const QByteArray activateLine = QByteArrayLiteral("activate\n");
const QByteArray openPrefix = QByteArrayLiteral("open ");
// The longest path the system takes; a longer name could not be opened anyway.
constexpr qsizetype maxPathBytes = PATH_MAX;
// Every byte of the longest path written as %XX still fits.
static_assert(InstanceRequest::maxLineBytes >= 5 + 3 * maxPathBytes + 1);

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Exactly what toPercentEncoding writes: unreserved characters and %XX.
bool isPercentEncoded(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~')) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray InstanceRequest::line(const QString& setupPath) {
    if (setupPath.isEmpty()) {
        return activateLine;
    }
    return openPrefix + QFile::encodeName(setupPath).toPercentEncoding() + '\n';
}

InstanceRequest InstanceRequest::parse(const QByteArray& line) {
    if (line == activateLine) {
        return {Kind::activate, {}};
    }
    if (line.size() > maxLineBytes || !line.startsWith(openPrefix) || !line.endsWith('\n')) {
        return {};
    }
    const QByteArray encoded = line.mid(openPrefix.size(), line.size() - openPrefix.size() - 1);
    if (!isPercentEncoded(encoded)) {
        return {};
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    // Only a whole absolute name: the sender resolved it against its own working directory.
    if (!bytes.startsWith('/') || bytes.size() >= maxPathBytes || bytes.contains('\0')) {
        return {};
    }
    return {Kind::openSetup, QFile::decodeName(bytes)};
}

} // namespace reedwise
