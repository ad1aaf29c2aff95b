#pragma once
#include "guides/AddressRule.h"

#include <QString>

// A menu item of the panel that opens a page from tv.dat; the menu tree holds its caption.
struct GuideEntry
{
    QString controlName;
    QString fileName; // "\tv.dat" or "\TV.DAT": the same file
    QString section;
    QString key;
    AddressRule rule = AddressRule::Plain;
    int parameter = 0; // page number or channel number; 0 where the rule takes none
};
