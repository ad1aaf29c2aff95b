#pragma once
#include <QObject>
#include <QStringList>

struct AppServices;
class BrowserStatusBar;
class Listings;
class QMenuBar;
class QTimer;
class QUrl;
class QWidget;
class WebView;

// The menu 节目单 and what ties the browser window to the XMLTV guide: the guide's pages opened
// from the menu, 节目单来源…, 立即更新 and 播放器…, 提醒我 and 取消 carried out on the user's click, a failed
// station's page offering the guide's page of its channel, 现在播出 reloaded when a programme on
// it ends, and the update's progress and outcome in the status bar.
class ListingsMenu : public QObject
{
    Q_OBJECT
public:
    ListingsMenu(Listings &listings, const AppServices &services, QMenuBar &bar, WebView &view,
                 BrowserStatusBar &status, QWidget *window);

private:
    void open(const QUrl &page);
    void searchProgrammes();
    bool onOwnPage() const;
    void hookUpTheView();
    void reloadTheNowPageWhenItEnds();
    void tellTheUpdate();
    // The guides a playlist named, added: imported once the run that read the playlist is over.
    void updateWhenIdle();

    Listings &m_listings;
    const AppServices &m_services;
    WebView &m_view;
    BrowserStatusBar &m_status;
    QWidget *m_window;
    QTimer *m_nowPageTimer;
    QStringList m_guidesOffered; // web playlists whose guides were offered in this run
};
