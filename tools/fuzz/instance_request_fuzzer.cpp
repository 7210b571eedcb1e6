// libFuzzer target: arbitrary bytes as a line a later start sends to the running instance.
// Reading must never crash; a request it takes must name an absolute path without a NUL, and
// that path written again must read back as the same request. The same bytes taken as a
// path must come through as one line. Build and run with tools/fuzz/run_instance.sh.

#include "host/instance_request.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace reedwise;

namespace {

void require(bool condition, const char* what, const QByteArray& input) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\ninput: %s\n", what, input.toHex().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const InstanceRequest request = InstanceRequest::parse(bytes);
    if (request.kind == InstanceRequest::Kind::openSetup) {
        require(request.path.startsWith(u'/'), "a taken path is absolute", bytes);
        require(!request.path.contains(QChar(0)), "a taken path has no NUL", bytes);
        // Bytes that are not UTF-8 come back as replacement characters, which may be longer.
        if (QFile::encodeName(request.path).size() < PATH_MAX) {
            const InstanceRequest again =
                InstanceRequest::parse(InstanceRequest::line(request.path));
            require(again.kind == InstanceRequest::Kind::openSetup && again.path == request.path,
                    "a taken path reads back the same", bytes);
        }
    } else if (request.kind == InstanceRequest::Kind::invalid) {
        require(request.path.isEmpty(), "a refused line names no path", bytes);
    }

    // Any name a start is given, sent: one line, read back as written.
    const QString path = u'/' + QFile::decodeName(bytes);
    const QByteArray line = InstanceRequest::line(path);
    require(line.count('\n') == 1 && line.endsWith('\n'), "a sent path is one line", bytes);
    const InstanceRequest sent = InstanceRequest::parse(line);
    if (!path.contains(QChar(0)) && QFile::encodeName(path).size() < PATH_MAX) {
        require(sent.kind == InstanceRequest::Kind::openSetup && sent.path == path,
                "a sent path reads back as written", bytes);
    } else {
        require(sent.kind == InstanceRequest::Kind::invalid, "an unopenable path is refused",
                bytes);
    }
    return 0;
}
