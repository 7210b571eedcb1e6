#pragma once

#include <QImageReader>
#include <QString>

namespace reedwise {

// An image reader that reads path as the format its suffix names. Told not to guess, it goes
// straight to that format's decoder instead of loading every image format plugin to ask each
// one first, which would bring several libraries into the process for one known PNG.
class NamedImageReader : public QImageReader {
public:
    explicit NamedImageReader(const QString& path);
};

} // namespace reedwise
