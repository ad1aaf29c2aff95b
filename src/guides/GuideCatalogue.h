#pragma once
#include "guides/GuideEntry.h"

#include <QList>

// The fixed guide, download and radio entries, keyed by menu control name.
class GuideCatalogue
{
public:
    // The 51 entries of the guide, download and radio menus.
    static const QList<GuideEntry> &entries();
    // Station home pages added beside their guide entries (keys of their own in tv.dat).
    static const QList<GuideEntry> &homePageEntries();
    // nullptr for an item that opens no guide page.
    static const GuideEntry *find(const QString &controlName);
};
