#pragma once
#include <QDateTime>
#include <QStatusBar>

#include <functional>

struct AppServices;
class QLabel;
class QMenu;
class StatusCell;

// The browser window's status bar (StatusBar1): Panel1 the page's title, 忙... while it loads,
// or for a while the guide's news; Panel2 the date and time; Panel3 the guide day when it is not
// today; the web view's own lines and the page's zoom at the right. A right-click opens its menu (StatusBarMenu: the
// guide day, 输入网址…); a double-click on a cell, or Enter on Panel1, asks for an address.
class BrowserStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    BrowserStatusBar(const AppServices &services, QWidget *client);

    // The status tick: each text is set once and only a changed one costs anything, so that at
    // rest only the clock changes, once a second.
    void refresh(const QString &pageTitle, bool busy, const QDateTime &now);
    // The guide's news in Panel1 for 15 s, and for as long as `lasting` says after that.
    void showNews(const QString &text);
    // The last guide update's outcome, kept on the title cell (its tip, and what a screen reader
    // reads as its description) after the news itself has gone.
    void showLastUpdate(const QString &text);
    void keepNewsWhile(std::function<bool()> lasting) { m_newsLasts = std::move(lasting); }
    // The web view's line (a download's progress and place, a refused download).
    void showWebLine(const QString &text);
    // The page's zoom at the right while it is not 100 %.
    void showZoom(int percent);
    // Panel3: the guide day when it is not today. A chosen day becomes today at midnight.
    void showGuideDay();

    // Panel1, the one cell the Tab key reaches.
    QLabel *titleCell() const;
    QList<QLabel *> cells() const;
    void setTitleCellWidth(int px);
    // Along the bottom of the client area; each cell's height fixed to what the bar gives it.
    void placeAtBottomOf(const QSize &client);
    // The height its cells' text needs, whatever the design height.
    int neededHeight() const;
    void popUpMenu(const QPoint &globalPos);
    // Shift+F10 and the menu key: the menu at Panel1.
    void popUpMenuAtTitle();

    // "yyyy 年 m月 d日  " then the time as "上午 9:04:05" / "下午 3:04:05".
    static QString dateTimeText(const QDateTime &when);
    // Panel3's text for a guide day other than today: "节目日期：12月13日 星期日".
    static QString guideDayText(const QDate &day);

signals:
    void addressRequested();

private:
    void createMenu();
    void chooseOtherDate();
    void fixCellHeights();

    const AppServices &m_services;
    StatusCell *m_cells[3]; // Panel1 to Panel3
    QLabel *m_webLine;      // WebStatus
    QLabel *m_zoom;         // ZoomLevel
    QMenu *m_menu;          // StatusBarMenu
    QString m_news;         // the guide update's progress or outcome, a reminder set
    QDateTime m_newsUntil;
    std::function<bool()> m_newsLasts;
    bool m_busy = false; // the page was loading at the last tick
};
