// The program itself, with marks printed when the panel shows, the welcome page has loaded and
// the splash has gone. A line "preview" on standard input runs 网页 › 打印预览 and marks when
// the preview shows its pages and when it has closed again (a second later); "open ADDRESS"
// opens an address and marks "opened" when it has loaded; "time ADDRESS" marks "nav_asked" and
// "nav_done" when the page has loaded and the event loop has turned once; "pdf PATH" prints the page shown into
// a PDF file on A4 (WebKitGTK only) and marks "pdf_done".
#include "Marks.h"
#include "browser/BrowserWindow.h"
#include "web/WebView.h"
#include "startup/Program.h"
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
#include "web/webkitgtk/WebKitGtkWebView.h"
#include <QPageLayout>
#endif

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
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        // WebKitGTK's preview (pages drawn as they show) or Qt's.
        auto *qtPages = dialog->findChild<QPrintPreviewWidget *>();
        const bool shown = dialog->objectName() == QLatin1String("printPreview")
            ? dialog->findChild<QWidget *>(QStringLiteral("page")) != nullptr
            : qtPages && qtPages->pageCount() >= 1;
        if (!shown)
            return;
        poll->deleteLater();
        QTimer::singleShot(0, dialog, [] { mark("preview_shown"); });
        QTimer::singleShot(1000, dialog, [dialog] { static_cast<QDialog *>(dialog)->reject(); });
    });
    poll->start();
    mark("preview_asked");
    browser->runCommand(QStringLiteral("打印预览"));
    mark("preview_closed");
}

void openAddress(const QString &address)
{
    if (!browser)
        return;
    WebView &view = browser->webView();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&view, &WebView::NavigateComplete2, [connection] {
        QObject::disconnect(*connection);
        QTimer::singleShot(500, [] { mark("opened"); }); // let the page settle
    });
    view.Navigate(address);
}

void timeAddress(const QString &address)
{
    if (!browser)
        return;
    WebView &view = browser->webView();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&view, &WebView::NavigateComplete2, [connection] {
        QObject::disconnect(*connection);
        QTimer::singleShot(0, [] { mark("nav_done"); });
    });
    mark("nav_asked");
    view.Navigate(address);
}

void printToPdf(const QString &path)
{
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    if (auto *view = browser ? qobject_cast<WebKitGtkWebView *>(&browser->webView()) : nullptr)
        view->printToPdf(path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                           QPageLayout::Millimeter));
#else
    Q_UNUSED(path);
#endif
    mark("pdf_done");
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
        char line[4096] = {};
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const QString command = QString::fromUtf8(QByteArray(line, int(n)).trimmed());
        if (command == u"preview")
            QTimer::singleShot(0, &runPreview);
        else if (command.startsWith(u"open "))
            QTimer::singleShot(0, [address = command.mid(5)] { openAddress(address); });
        else if (command.startsWith(u"time "))
            QTimer::singleShot(0, [address = command.mid(5)] { timeAddress(address); });
        else if (command.startsWith(u"pdf "))
            QTimer::singleShot(0, [path = command.mid(4)] { printToPdf(path); });
    });
    return program::run(app);
}
