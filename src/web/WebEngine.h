#pragma once

#include <QString>

class QWidget;
class WebView;

// The web engine this build was made with; the only place that picks an implementation of the
// WebView seam. Everything else sees WebView alone.
namespace webengine {
// What keeps the engine from starting on this machine, in one sentence, or empty.
QString startProblem();
// What the engine needs before the QApplication exists (platform plugin, rendering).
void prepare();
// A new web view whose widget is a child of parent.
WebView *create(QWidget *parent);
} // namespace webengine
