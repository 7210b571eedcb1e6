/*
 * Sets up a high-resolution printer with the caller's page layout and document name, then hands it
 * to the caller's runner or, without one, to a preview dialog that calls the page painter whenever
 * it needs the pages.
 */
#include "ui/chart/print/chart_print_module.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace reedwise {

namespace {

void printWithPreview(QPrinter& printer, QWidget* parent,
                      const std::function<void(QPrinter*)>& paint) {
    // The preview's own print button opens the system print dialog.
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(parent ? parent->window()->windowTitle() : QString());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    // Blocks until the dialog closes, so the printer and the painter, which are held by reference,
    // outlive their use.
    preview.exec();
}

} // namespace

void ChartPrintModule::print(const QPageLayout& layout, const QString& docName, QWidget* parent,
                             const PaintPages& paint, const PrintRunner& run) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(docName);
    const auto pages = [&paint](QPrinter* device) { paint(*device); };
    if (run) {
        run(printer, parent, pages);
    } else {
        printWithPreview(printer, parent, pages);
    }
}

} // namespace reedwise
