// Writes the app bar's icons in the bar's ink at every build-time edge, normal and disabled, as
// the raw rows of premultiplied ARGB32 images into the given folder.
#include "presentation/palette.h"
#include "ui/kit/vector/vector_images_module.h"
#include "ui/screen/app_bar_artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_app_bar_icons OUT_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QColor ink = QColor::fromRgba(reedwise::palette::ink);
    // The module's own code, built in: the program draws other sizes through the module.
    reedwise::VectorImagesModule images;
    for (const reedwise::AppBarIcon icon : reedwise::allAppBarIcons) {
        for (const int edge : reedwise::appBarIconEdges) {
            for (const bool disabled : {false, true}) {
                const QImage image =
                    reedwise::paintAppBarIcon(images, icon, ink, QSize(edge, edge), disabled);
                const QString name =
                    folder.filePath(reedwise::appBarIconRenditionName(icon, edge, disabled));
                QFile file(name);
                const qint64 bytes = qint64(edge) * edge * 4;
                bool written = file.open(QIODevice::WriteOnly);
                for (int row = 0; written && row < edge; ++row) {
                    written = file.write(reinterpret_cast<const char*>(image.constScanLine(row)),
                                         edge * 4) == edge * 4;
                }
                if (!written || file.size() != bytes) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                    return 1;
                }
            }
        }
    }
    return 0;
}
