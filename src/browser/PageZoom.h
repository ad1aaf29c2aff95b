#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QUrl;
class WebView;

// The zoom of the browser window's page, in the steps browsers use, kept for each site between
// starts (UserSettings.dat, section ZOOM): the program's own pages are one site, local files
// another, each web host its own. A site at 100 % keeps no value.
class PageZoom : public QObject
{
    Q_OBJECT
public:
    PageZoom(QString programDir, WebView &view, QObject *parent = nullptr);

    void zoomIn() { stepBy(1); }
    void zoomOut() { stepBy(-1); }
    void toActualSize();
    // Steps up (positive) or down the levels, stopping at the first and the last.
    void stepBy(int steps);
    int percent() const { return m_percent; }

    // The key a page's zoom is kept under.
    static QString siteOf(const QUrl &address);

signals:
    void changed(int percent);

private:
    // The page shown may be of another site: its own level is applied.
    void followPage();
    void setLevel(int percent);
    int storedPercent(const QString &site);

    QString m_programDir;
    WebView &m_view;
    QString m_site;
    int m_percent = 100;
    QHash<QString, int> m_known; // the levels read or set this run, by site
};
