/*
 * Finds the SVG module's path and turns the loaded object into its interface, logging the cause
 * when that fails.
 */
#include "ui/kit/vector_images.h"

#include "services/program_module.h"

namespace reedwise {

QString vectorImagesModulePath() {
    return programModulePath(QString::fromLatin1(VectorImages::moduleFileName));
}

VectorImages* vectorImages(const QString& path) {
    QString reason;
    // The cast compares interface identifiers, so an object declaring another one gives null just
    // as a failed load does.
    auto* images = qobject_cast<VectorImages*>(loadProgramModule(path, &reason));
    if (!images) {
        if (reason.isEmpty()) {
            reason = QStringLiteral("not a vector images module");
        }
        qWarning("Reedwise: cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
    }
    return images;
}

} // namespace reedwise
