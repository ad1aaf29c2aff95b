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

// One item of the panel's four pop-up menus.
struct MenuItem
{
    enum Kind { Submenu, Separator, Entry };
    enum Action { None, Guide, CustomSlot, Site };

    int depth;       // 0 for the four top-level menus
    QString name;    // control name: the action's object name, and what a choice dispatches on
    QString caption;
    Kind kind;
    Action action;
};

// The fixed tree of the panel's menus, in display order: each item belongs to the nearest
// submenu above it with a smaller depth.
class MenuTree
{
public:
    static const QList<MenuItem> &items();
};
