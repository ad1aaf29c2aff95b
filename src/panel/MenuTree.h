#pragma once
#include <QList>
#include <QString>

// The control names of the four top-level menus, which the panel's buttons drop down.
namespace TopMenu {
inline const QString Guides = QStringLiteral("kelvaro");
inline const QString Downloads = QStringLiteral("电视节目下载");
inline const QString Radio = QStringLiteral("广播");
inline const QString Sites = QStringLiteral("popMENU");
} // namespace TopMenu

// One item of the panel's four pop-up menus: what it shows and what choosing it does. The menus
// are built from these items alone, each action connected to its target as it is made.
struct MenuItem
{
    enum Kind { Submenu, Separator, Entry };
    enum Action {
        None,       // shown, does nothing
        Guide,      // the guide catalogue's entry of the same control name
        CustomSlot, // the custom slot numbered `slot`
        Site,       // opens `address`
    };

    int depth;       // 0 for the four top-level menus
    QString name;    // control name: the action's object name
    QString caption;
    Kind kind;
    Action action;
    QString address = {}; // a site's fixed address; most are a bare host, opened as http
    int slot = 0;         // a custom slot's number, 1 to 10
};

// The fixed tree of the panel's menus, in display order: each item belongs to the nearest
// submenu above it with a smaller depth.
class MenuTree
{
public:
    static const QList<MenuItem> &items();
};
