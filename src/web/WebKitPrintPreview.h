#pragma once
#include <QPageLayout>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Qt's print preview over the pages WebKit prints into a PDF file: the pages are drawn with
// poppler as vectors, so the preview holds no page-sized pictures, and everything it holds goes
// with the dialog.
class WebKitPrintPreview
{
public:
    // Writes the page into the PDF file at path on the given paper; false when it could not.
    using PrintToPdf = std::function<bool(const QString &path, const QPageLayout &layout)>;

    WebKitPrintPreview(QPrinter &printer, QWidget *parent, PrintToPdf printToPdf);

    // Shows the preview until the user closes it. False when the pages could not be made.
    bool exec();

    // Draws every page of the PDF file onto the printer, from the paper's corner; the number
    // of pages drawn, 0 when the file cannot be read.
    static int drawPdf(const QString &path, QPrinter &target);

private:
    QPrinter &m_printer;
    QWidget *m_parent;
    PrintToPdf m_printToPdf;
};
