// The clock's floor: what the browser window's status-bar clock costs at rest by itself. A bare
// maximised window whose status bar holds three sunken panels, the middle one set every 500 ms
// to the date and time as the program shows them; no web view, no engine.
#include "Marks.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Browser - "));
    QLabel *panels[3];
    for (QLabel *&panel : panels) {
        panel = new QLabel(&window);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        window.statusBar()->addWidget(panel, panel == panels[0] ? 2 : 1);
    }
    QTimer timer;
    timer.setInterval(500);
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        panels[1]->setText(QStringLiteral("%1 年 %2月 %3日  %4 %5:%6:%7")
                               .arg(d.year()).arg(d.month()).arg(d.day())
                               .arg(t.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午"))
                               .arg(hour12)
                               .arg(t.minute(), 2, 10, QLatin1Char('0'))
                               .arg(t.second(), 2, 10, QLatin1Char('0')));
    });
    timer.start();
    window.showMaximized();
    mark("shown");
    // Nothing to load: the window is ready once its first frame has been drawn.
    QTimer::singleShot(0, &window, [] { mark("loaded"); });
    return app.exec();
}
