// The program itself, with marks printed when the panel shows, the welcome page has loaded and
// the splash has gone. A line "preview" on standard input runs 网页 › 打印预览 and marks when
// the preview shows its pages and when it has closed again (a second later).
#include "Marks.h"
#include "browser/BrowserWindow.h"
#include "web/WebView.h"
#include "startup/Program.h"

#include <QApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace {
QPointer<BrowserWindow> browser;

void runPreview()
{
    if (!browser)
        return;
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        auto *pages = dialog ? dialog->findChild<QPrintPreviewWidget *>() : nullptr;
        if (!pages || !dialog->isVisible() || pages->pageCount() < 1)
            return;
        poll->deleteLater();
        QTimer::singleShot(0, dialog, [] { mark("preview_shown"); });
        QTimer::singleShot(1000, dialog, &QDialog::reject);
    });
    poll->start();
    mark("preview_asked");
    browser->runCommand(QStringLiteral("打印预览"));
    mark("preview_closed");
}
} // namespace

int main(int argc, char *argv[])
{
    program::prepare();
    QApplication app(argc, argv);
    WindowWatcher watcher;
    watcher.onShown = [](QWidget *w) {
        if (w->objectName() == QLatin1String("Form1")) {
            static bool once = (mark("panel_shown"), true);
            Q_UNUSED(once);
        } else if (static bool hooked = false; !hooked && w->objectName() == QLatin1String("Browser")) {
            hooked = true;
            if ((browser = qobject_cast<BrowserWindow *>(w))) {
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = QObject::connect(&browser->webView(), &WebView::NavigateComplete2, [connection] {
                    mark("loaded");
                    QObject::disconnect(*connection);
                });
            }
        }
    };
    watcher.onHidden = [](QWidget *w) {
        if (w->objectName() == QLatin1String("Splash"))
            mark("splash_closed");
    };
    app.installEventFilter(&watcher);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char line[64] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(line, int(n)).trimmed() == "preview")
            QTimer::singleShot(0, &runPreview);
    });
    return program::run(app);
}
