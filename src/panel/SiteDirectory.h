#pragma once
#include <QList>
#include <QString>

// The fixed addresses of the site directory's entries, keyed by menu control name. Most are a
// bare host name, which the web view opens as an http address.
class SiteDirectory
{
public:
    struct Site
    {
        QString controlName;
        QString address;
    };

    static const QList<Site> &sites();
    // Empty for a name that is not a site entry.
    static QString address(const QString &controlName);
};
