#include "ui/chart/chart_export.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "ui/chart/chart_renderer.h"
#include "ui/kit/vector_images.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace reedwise {

namespace {

constexpr int pngDotsPerInch = 300;
constexpr qreal logicalDotsPerInch = 96;

QString creator() {
    return (QCoreApplication::applicationName() + QLatin1Char(' ') +
            QCoreApplication::applicationVersion())
        .trimmed();
}

bool writePdf(const QList<ChartPage>& pages, QSaveFile& file) {
    QPdfWriter writer(&file);
    writer.setCreator(creator());
    writer.setTitle(pages.isEmpty() ? QString() : pages.first().input.header);
    // Paper follows the system's region, not the interface language.
    writer.setPageLayout(defaultChartPageLayout(QLocale::system()));
    paintChartPages(writer, pages);
    return true;
}

bool writeSvg(const ChartPage& page, QSaveFile& file, VectorImages& images) {
    const ChartRenderer renderer(page.input);
    const QSizeF size = renderer.naturalSize();
    VectorImages::SvgDocument document;
    document.size = size.toSize();
    document.viewBox = QRectF(QPointF(0, 0), size);
    document.title = page.input.header;
    document.description = creator();
    document.resolution = int(logicalDotsPerInch);
    return images.writeSvg(file, document, [&renderer, size](QPainter& painter) {
        renderer.paint(painter, QRectF(QPointF(0, 0), size));
    });
}

bool writePng(const ChartPage& page, QSaveFile& file) {
    const ChartRenderer renderer(page.input);
    const qreal scale = pngDotsPerInch / logicalDotsPerInch;
    const QSize pixels = (renderer.naturalSize() * scale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return false;
    }
    const int dotsPerMeter = int(std::lround(pngDotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(QColor::fromRgba(palette::white));
    {
        QPainter painter(&image);
        renderer.paint(painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Encoded in memory first: libpng's error exit on a failed file write leaks its buffers.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) && file.write(encoded) == encoded.size();
}

// As cp does, a file the user may not write is not replaced; root too keeps off a file
// without any write permission.
bool mayReplace(const QString& path) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &status) != 0) {
        return true;
    }
    return ::access(name.constData(), W_OK) == 0 &&
           (::geteuid() != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0);
}

} // namespace

std::optional<ChartFormat> chartFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        return ChartFormat::pdf;
    }
    if (suffix == QLatin1String("svg")) {
        return ChartFormat::svg;
    }
    if (suffix == QLatin1String("png")) {
        return ChartFormat::png;
    }
    return std::nullopt;
}

QPageLayout defaultChartPageLayout(const QLocale& locale) {
    const QPageSize paper(locale.measurementSystem() == QLocale::ImperialUSSystem
                              ? QPageSize::Letter
                              : QPageSize::A4);
    return QPageLayout(paper, QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QString chartPagePath(const QString& path, const ChartPage& page, qsizetype pageCount,
                      ChartFormat format) {
    if (format == ChartFormat::pdf || pageCount <= 1) {
        return path;
    }
    const QFileInfo info(path);
    const QString base =
        info.completeBaseName() + QLatin1Char('-') + page.suffix + QLatin1Char('.') + info.suffix();
    return info.dir().filePath(base);
}

void paintChartPages(QPagedPaintDevice& device, const QList<ChartPage>& pages) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device.newPage();
        }
        // The painter's window is the printable area in device pixels.
        const QRectF area(0, 0, device.width(), device.height());
        ChartRenderer(pages[i].input).paint(painter, area);
    }
    painter.end();
}

bool writeCharts(const QList<ChartPage>& pages, const QString& path, ChartFormat format,
                 const QLocale& messages, QString* error, const QString& vectorModule) {
    const auto fail = [&](const QString& file, const QString& reason) {
        if (error) {
            *error = reedwise::uiText(
                         messages, QT_TRANSLATE_NOOP("Reedwise", "Could not save the chart %1: %2"))
                         .arg(file, reason);
        }
        return false;
    };
    if (pages.isEmpty()) {
        return fail(path,
                    reedwise::uiText(messages, QT_TRANSLATE_NOOP("Reedwise", "nothing to save")));
    }
    VectorImages* images = nullptr;
    if (format == ChartFormat::svg) {
        images = vectorImages(vectorModule);
        if (!images) {
            return fail(path, reedwise::uiText(messages,
                                               QT_TRANSLATE_NOOP("Reedwise",
                                                                 "its SVG part of Reedwise (%1) is "
                                                                 "missing or damaged; reinstall "
                                                                 "Reedwise, or save as PDF or PNG"))
                                  .arg(vectorModule));
        }
    }
    // One file for a PDF, one per chart otherwise; all written before any takes its place.
    const qsizetype fileCount = format == ChartFormat::pdf ? 1 : pages.size();
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qsizetype i = 0; i < fileCount; ++i) {
        const QString target = chartPagePath(path, pages[i], pages.size(), format);
        if (!mayReplace(target)) {
            return fail(target, QString::fromLocal8Bit(std::strerror(EACCES)));
        }
        auto file = std::make_unique<QSaveFile>(target);
        if (!file->open(QIODevice::WriteOnly)) {
            return fail(target, file->errorString());
        }
        bool written = false;
        switch (format) {
        case ChartFormat::pdf:
            written = writePdf(pages, *file);
            break;
        case ChartFormat::svg:
            written = writeSvg(pages[i], *file, *images);
            break;
        case ChartFormat::png:
            written = writePng(pages[i], *file);
            break;
        }
        if (!written || file->error() != QFileDevice::NoError) {
            const QString reason =
                file->error() != QFileDevice::NoError
                    ? file->errorString()
                    : reedwise::uiText(messages, QT_TRANSLATE_NOOP("Reedwise", "write error"));
            file->cancelWriting();
            return fail(target, reason);
        }
        files.push_back(std::move(file));
    }
    for (const auto& file : files) {
        if (!file->commit()) {
            return fail(file->fileName(), file->errorString());
        }
    }
    return true;
}

} // namespace reedwise
