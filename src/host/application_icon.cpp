#include "host/application_icon.h"

#include "ui/kit/named_image_reader.h"

#include <QDir>
#include <QPixmap>

namespace reedwise {

QIcon applicationIcon() {
    QIcon icon;
    const QDir directory(QStringLiteral(":/icons"));
    // The suffix checked by hand: a name filter would bring the regular-expression engine
    // into the start.
    for (const QString& file : directory.entryList(QDir::Files)) {
        if (!file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            continue;
        }
        // Read as PNG outright: guessing the format would load every image format plugin.
        NamedImageReader reader(directory.filePath(file));
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

} // namespace reedwise
