#pragma once

// GTK's and WebKit's own names for these types.
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

// The page within reach of screen readers (AT-SPI). GTK's accessible root, the application a
// screen reader sees, lists the program's GTK windows but never a GtkPlug: a plug's accessible is
// meant to hang under the GtkSocket that embeds it. The page's plug is embedded by Qt, whose
// accessibility bridge has no place for another toolkit's accessibles, so the plug is listed with
// GTK's windows instead, named after its page, for as long as it is shown. Beneath it WebKit
// gives the page's own tree: headings, text, links and their actions, form fields.
namespace pageaccessibility {
// The plug that holds the view, from now on; it leaves the list when hidden or destroyed.
void listAsWindow(GtkWidget *plug, WebKitWebView *view);
} // namespace pageaccessibility
