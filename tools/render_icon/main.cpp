// Renders an SVG file to a square PNG of the given edge length, or with an output name ending
// in ".rgb32" to the raw rows of a QImage::Format_RGB32 image (for pictures that must show
// without a decoder's work; they are read back on the machine that built them). With a strip
// height the raw rows are cut into strips of that many rows, written as OUT-0.rgb32,
// OUT-1.rgb32 and so on, so that a reader can unpack a part of the picture at a time.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: render_icon SOURCE.svg OUT.png SIZE\n"
                             "       render_icon SOURCE.svg OUT.rgb32 SIZE [STRIP_ROWS]\n");
        return 2;
    }
    const int size = QString::fromLocal8Bit(argv[3]).toInt();
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    const QString out = QString::fromLocal8Bit(argv[2]);
    if (out.endsWith(QLatin1String(".rgb32"))) {
        const int stripRows = argc == 5 ? QString::fromLocal8Bit(argv[4]).toInt() : size;
        if (stripRows <= 0) {
            std::fprintf(stderr, "bad strip height %s\n", argv[4]);
            return 2;
        }
        const QString stem = out.chopped(int(std::strlen(".rgb32")));
        for (int top = 0, strip = 0; top < size; top += stripRows, ++strip) {
            const QString name = argc == 5 ? stem + QStringLiteral("-%1.rgb32").arg(strip) : out;
            const int rows = std::min(stripRows, size - top);
            const qint64 bytes = qint64(opaque.bytesPerLine()) * rows;
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(reinterpret_cast<const char*>(opaque.constScanLine(top)), bytes) !=
                    bytes) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
        return 0;
    }
    if (!opaque.save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
