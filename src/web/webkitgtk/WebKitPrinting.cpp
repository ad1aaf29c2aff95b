/*
 * Turns Qt's printing choices into GTK print settings and a page setup, and runs WebKit print
 * operations with them. print sends the page to the printer or file chosen in Qt's dialog without
 * waiting and reports a failure through its callback. printToPdf writes a PDF file through GTK's
 * virtual PDF printer and blocks in a local event loop until the operation ends or a minute
 * passes. Both build their operation through newOperation, which takes over the settings it is
 * given.
 */
#include "web/webkitgtk/WebKitPrinting.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

namespace {
// Where WebKit's print-to-file printer is: its name is translated, so it is found by kind.
QByteArray filePrinterName()
{
    // Kept for the program's life once found; while none has been found, each call searches again.
    static QByteArray name;
    if (!name.isEmpty())
        return name;
    // The final TRUE makes the enumeration finish before returning; the callback returns TRUE to
    // stop at the first virtual printer that takes PDF.
    gtk_enumerate_printers(
        [](GtkPrinter *printer, gpointer data) -> gboolean {
            if (gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)) {
                *static_cast<QByteArray *>(data) = gtk_printer_get_name(printer);
                return TRUE;
            }
            return FALSE;
        },
        &name, nullptr, TRUE);
    return name;
}

// GTK's settings that print into a PDF file at path.
void printIntoFile(GtkPrintSettings *settings, const QString &path)
{
    gtk_print_settings_set_printer(settings, filePrinterName().constData());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8();
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.constData());
}

// The choices of Qt's print dialog as GTK's print settings: the printer (or a PDF file), copies,
// collation, order, pages, sides and colour.
GtkPrintSettings *toGtkPrintSettings(const QPrinter &printer)
{
    GtkPrintSettings *settings = gtk_print_settings_new();
    // A file name from Qt's dialog means printing into that file, always as PDF.
    if (!printer.outputFileName().isEmpty())
        printIntoFile(settings, printer.outputFileName());
    else
        gtk_print_settings_set_printer(settings, printer.printerName().toUtf8().constData());
    gtk_print_settings_set_n_copies(settings, printer.copyCount());
    gtk_print_settings_set_collate(settings, printer.collateCopies());
    gtk_print_settings_set_reverse(settings, printer.pageOrder() == QPrinter::LastPageFirst);
    gtk_print_settings_set_use_color(settings, printer.colorMode() == QPrinter::Color);
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_HORIZONTAL); break;
    case QPrinter::DuplexShortSide: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_VERTICAL); break;
    // Every other duplex mode, DuplexNone and DuplexAuto among them, prints one side.
    default: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_SIMPLEX); break;
    }
    // Qt counts pages from 1 and GTK from 0; an end before the start prints the start page alone,
    // so from 3 to 0 becomes the range 2 to 2, and from 2 to 5 becomes 1 to 4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        GtkPageRange range{printer.fromPage() - 1, std::max(printer.fromPage(), printer.toPage()) - 1};
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(settings, &range, 1);
    } else {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    }
    return settings;
}

GtkPageSetup *toGtkPageSetup(const QPageLayout &layout)
{
    GtkPageSetup *setup = gtk_page_setup_new();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const QByteArray key = layout.pageSize().key().toUtf8();
    // A custom paper named by Qt's page size key carries Qt's exact size in millimetres.
    GtkPaperSize *paper = gtk_paper_size_new_custom(key.constData(), key.constData(), mm.width(), mm.height(),
                                                    GTK_UNIT_MM);
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, layout.orientation() == QPageLayout::Landscape
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    gtk_page_setup_set_top_margin(setup, m.top(), GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, m.bottom(), GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, m.left(), GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, m.right(), GTK_UNIT_MM);
    return setup;
}

// An operation over the page with the given settings and paper (both taken over).
WebKitPrintOperation *newOperation(WebKitWebView *page, GtkPrintSettings *settings, const QPageLayout &layout)
{
    WebKitPrintOperation *operation = webkit_print_operation_new(page);
    GtkPageSetup *setup = toGtkPageSetup(layout);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    return operation;
}
} // namespace

void WebKitPrinting::print(WebKitWebView *page, const QPrinter &printer, std::function<void(const QString &)> failed)
{
    WebKitPrintOperation *operation = newOperation(page, toGtkPrintSettings(printer), printer.pageLayout());
    using Failed = std::function<void(const QString &)>;
    // The callback is moved to the heap for the handler and deleted by the destroy notifier when
    // the handler goes with the operation.
    g_signal_connect_data(
        operation, "failed", G_CALLBACK(+[](WebKitPrintOperation *, GError *error, gpointer data) {
            (*static_cast<Failed *>(data))(QString::fromUtf8(error->message));
        }),
        new Failed(std::move(failed)), +[](gpointer data, GClosure *) { delete static_cast<Failed *>(data); },
        GConnectFlags(0));
    // The operation lives until WebKit has sent the job.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *op, gpointer) {
        // This releases the reference print took at creation, the only one it holds.
        g_object_unref(op);
    }), nullptr);
    // Returns at once; the job goes to the printer named in the settings.
    webkit_print_operation_print(operation);
}

bool WebKitPrinting::printToPdf(WebKitWebView *page, const QString &path, const QPageLayout &layout)
{
    // Without GTK's file printer there is no way to write the PDF.
    if (filePrinterName().isEmpty())
        return false;
    // The old file goes first so that the size check below cannot pass on a file left from an
    // earlier print.
    QFile::remove(path);
    GtkPrintSettings *settings = gtk_print_settings_new();
    printIntoFile(settings, path);
    WebKitPrintOperation *operation = newOperation(page, settings, layout);

    // Lives on the stack, so its handlers are disconnected before the function returns.
    struct Outcome { QEventLoop loop; bool failed = false; bool finished = false; } outcome;
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation *, GError *, gpointer data) {
        static_cast<Outcome *>(data)->failed = true;
    }), &outcome);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *, gpointer data) {
        auto *o = static_cast<Outcome *>(data);
        o->finished = true;
        o->loop.quit();
    }), &outcome);
    webkit_print_operation_print(operation);
    // A minute at most; if finished has already been sent, the loop is not entered.
    QTimer::singleShot(60000, &outcome.loop, &QEventLoop::quit);
    if (!outcome.finished)
        outcome.loop.exec();
    // After a timeout the operation may still be running and send its signals later, when the
    // outcome no longer exists.
    g_signal_handlers_disconnect_by_data(operation, &outcome);
    g_object_unref(operation);
    // Success needs the operation finished, no failure and a file that is not empty.
    return outcome.finished && !outcome.failed && QFileInfo(path).size() > 0;
}
