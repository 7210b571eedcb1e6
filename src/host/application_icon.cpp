#include "host/application_icon.h"

#include <QDir>

namespace reedwise {

QIcon applicationIcon() {
    QIcon icon;
    const QDir directory(QStringLiteral(":/icons"));
    for (const QString& file : directory.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        icon.addFile(directory.filePath(file));
    }
    return icon;
}

} // namespace reedwise
