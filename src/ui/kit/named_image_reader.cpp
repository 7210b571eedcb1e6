#include "ui/kit/named_image_reader.h"

#include <QFileInfo>

namespace reedwise {

NamedImageReader::NamedImageReader(const QString& path)
    : QImageReader(path, QFileInfo(path).suffix().toLower().toLatin1()) {
    setAutoDetectImageFormat(false);
}

} // namespace reedwise
