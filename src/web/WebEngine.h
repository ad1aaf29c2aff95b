#pragma once

#include "listings/pages/OwnReply.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class WebView;

// The web engine this build was made with; the only place that picks an implementation of the
// WebView seam. Everything else sees WebView alone.
namespace webengine {
// What keeps the engine from starting on this machine, in one sentence, or empty.
QString startProblem();
// What the engine needs before the QApplication exists (platform plugin, rendering).
void prepare();
// The program's own pages under the orvinta: scheme, answered by the given function, once, before
// the first view. Only the program and local pages reach them: web content can neither link to,
// embed nor fetch them. A reply names its type: a page's HTML, or a picture one of them shows.
void serveOwnPages(std::function<OwnReply(const QUrl &)> pages);
// Readies the engine for the first view ahead of it (its page process started), so that the
// first page loads sooner; nothing once a view exists.
void warmUp();
// A new web view whose widget is a child of parent.
WebView *create(QWidget *parent);
} // namespace webengine
