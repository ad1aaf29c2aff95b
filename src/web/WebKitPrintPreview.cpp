/*
 * Shows Qt's print preview dialog over pages that the supplied function writes into a PDF file in
 * a temporary directory, and draws that file onto whatever printer the dialog hands over. exec
 * writes the PDF once at the printer's page layout before the dialog opens. On each paint request
 * it writes the PDF again only when the dialog's layout differs from the last one written, then
 * calls drawPdf. The directory and file last only as long as the exec call.
 */
#include "web/WebKitPrintPreview.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <QPaintEngine>

#include <poppler-qt6.h>

namespace {
constexpr double PreviewDpi = 100; // about what a screen shows of a page
}

WebKitPrintPreview::WebKitPrintPreview(QPrinter &printer, QWidget *parent, PrintToPdf printToPdf)
    : m_printer(printer), m_parent(parent), m_printToPdf(std::move(printToPdf))
{
}

int WebKitPrintPreview::drawPdf(const QString &path, QPrinter &target)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A null, locked or empty document draws nothing and returns 0, which exec counts as a
    // failure.
    if (!document || document->isLocked() || document->numPages() < 1)
        return 0;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);

    QPainter painter;
    if (!painter.begin(&target))
        return 0;
    // On screen a picture of screen sharpness is quick and small; on paper, vectors.
    const bool preview = painter.paintEngine()->type() == QPaintEngine::Picture;
    if (!preview)
        document->setRenderBackend(Poppler::Document::QPainterBackend);
    // WebKit's pages carry their margins already: draw them from the paper's corner.
    const double dpi = target.resolution();
    // The printable area in device pixels at the target's resolution; its top-left corner is the
    // margin offset that the translate below cancels.
    const QRect paint = target.pageLayout().paintRectPixels(int(dpi));
    int drawn = 0;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        // A new sheet is started only between pages, because begin already opened the first. If
        // newPage fails, the loop stops and the pages drawn so far are counted.
        if (drawn > 0 && !target.newPage())
            break;
        // Save and restore keep each page's translate from adding to the next page's.
        painter.save();
        if (!target.fullPage())
            painter.translate(-paint.topLeft());
        if (preview) {
            const QImage image = page->renderToImage(PreviewDpi, PreviewDpi);
            const QSizeF points = page->pageSizeF();
            // The page size is in points (1/72 inch), scaled to printer pixels; an A4 page of 595
            // points at 1200 dpi becomes about 9917 pixels wide. The 100 dpi image is stretched to
            // fill that.
            painter.drawImage(QRectF(0, 0, points.width() * dpi / 72, points.height() * dpi / 72), image);
        } else {
            page->renderToPainter(&painter, dpi, dpi);
        }
        painter.restore();
        ++drawn;
    }
    painter.end();
    return drawn;
}

bool WebKitPrintPreview::exec()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // Holds the layout the PDF was last written for; the lambda below reads and updates it by
    // reference.
    QPageLayout printed = m_printer.pageLayout();
    if (!m_printToPdf(pdf, printed))
        return false;

    QPrintPreviewDialog preview(&m_printer, m_parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    bool failed = false;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        // The preview's own paper or orientation buttons ask for the pages anew.
        if (!target->pageLayout().isEquivalentTo(printed)) {
            printed = target->pageLayout();
            if (!m_printToPdf(pdf, printed)) {
                failed = true;
                return;
            }
        }
        // Once set, failed stays set, even if a later repaint succeeds.
        if (drawPdf(pdf, *target) == 0)
            failed = true;
    });
    preview.exec();
    return !failed;
}
