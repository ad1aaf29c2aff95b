/*
 * Shows a Qt print preview of a page that the supplied printToPdf function first writes to a
 * temporary PDF, then draws page by page with Poppler onto whatever printer the preview dialog
 * paints. The PDF is written again whenever the dialog's page layout differs from the one last
 * printed. exec returns false when the temporary folder, any PDF export or any drawing fails.
 */
#include "browser/WebKitPrintPreview.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <poppler-qt6.h>

WebKitPrintPreview::WebKitPrintPreview(QPrinter &printer, QWidget *parent, PrintToPdf printToPdf)
    : m_printer(printer), m_parent(parent), m_printToPdf(std::move(printToPdf))
{
}

// Returns the number of pages drawn: 0 when the file cannot be loaded, is locked, has no pages, or
// the painter cannot start on the target.
int WebKitPrintPreview::drawPdf(const QString &path, QPrinter &target)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return 0;
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);

    QPainter painter;
    if (!painter.begin(&target))
        return 0;
    // WebKit's pages carry their margins already: draw them from the paper's corner.
    const QRect paint = target.pageLayout().paintRectPixels(target.resolution());
    const double dpi = target.resolution();
    int drawn = 0;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        // Every page after the first starts a new sheet; when newPage is refused, drawing stops
        // and the count so far is returned.
        if (drawn > 0 && !target.newPage())
            break;
        painter.save();
        // Without fullPage, the painter's origin is the paint rectangle's corner, and translating
        // by minus its top-left moves the origin back to the paper's corner; with a 96-pixel
        // margin, for example, everything shifts back 96 pixels.
        if (!target.fullPage())
            painter.translate(-paint.topLeft());
        page->renderToPainter(&painter, dpi, dpi);
        painter.restore();
        ++drawn;
    }
    painter.end();
    return drawn;
}

bool WebKitPrintPreview::exec()
{
    // The temporary folder and its PDF are removed when exec returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    QPageLayout printed = m_printer.pageLayout();
    if (!m_printToPdf(pdf, printed))
        return false;

    QPrintPreviewDialog preview(&m_printer, m_parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    bool failed = false;
    // The lambda captures printed, pdf and failed by reference; all three live until exec returns,
    // which is after preview.exec.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        // The preview's own paper or orientation buttons ask for the pages anew.
        if (!target->pageLayout().isEquivalentTo(printed)) {
            printed = target->pageLayout();
            if (!m_printToPdf(pdf, printed)) {
                failed = true;
                return;
            }
        }
        // A single paint that draws nothing marks the whole preview as failed, even if a later
        // repaint succeeds.
        if (drawPdf(pdf, *target) == 0)
            failed = true;
    });
    preview.exec();
    return !failed;
}
