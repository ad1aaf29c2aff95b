#pragma once
// The status bar's clock as the browser window has it, for the floors: three sunken panels, the
// middle one set every 500 ms to the date and time with seconds.
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

inline void addFloorClock(QMainWindow &window)
{
    QLabel *panels[3];
    for (QLabel *&panel : panels) {
        panel = new QLabel(&window);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        window.statusBar()->addWidget(panel, panel == panels[0] ? 2 : 1);
    }
    auto *timer = new QTimer(&window);
    timer->setInterval(500);
    QLabel *clock = panels[1];
    QObject::connect(timer, &QTimer::timeout, clock, [clock] {
        const QDateTime now = QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        clock->setText(QStringLiteral("%1 年 %2月 %3日  %4 %5:%6:%7")
                           .arg(d.year()).arg(d.month()).arg(d.day())
                           .arg(t.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午"))
                           .arg(hour12)
                           .arg(t.minute(), 2, 10, QLatin1Char('0'))
                           .arg(t.second(), 2, 10, QLatin1Char('0')));
    });
    timer->start();
}
