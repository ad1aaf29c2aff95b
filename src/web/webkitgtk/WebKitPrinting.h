#pragma once
#include <QString>

#include <functional>

class QPageLayout;
class QPrinter;
typedef struct _WebKitWebView WebKitWebView;

// Printing a WebKit page: the choices of Qt's print dialog and page setup become GTK's print
// settings, which WebKit's print operation takes without a dialog of its own; and the page
// printed into a PDF file, for the print preview.
class WebKitPrinting
{
public:
    // Sends the page to the printer as chosen; failed gets WebKit's reason if it fails.
    static void print(WebKitWebView *page, const QPrinter &printer, std::function<void(const QString &)> failed);
    // Prints the page into a PDF file on the given paper and waits for the file; false when
    // WebKit could not print.
    static bool printToPdf(WebKitWebView *page, const QString &path, const QPageLayout &layout);
};
