#pragma once
#include "platform/MenuPopper.h"

class QMenu;
class QRect;

class QtMenuPopper final : public MenuPopper
{
public:
    void popup(QMenu *menu, const QPoint &globalPos) override;

    // The menu's submenus, at every depth, open on the side their parent opened to.
    static void keepCascadeDirection(QMenu *menu);

    // Where a submenu of `width` goes beside its parent menu: on the side the parent went from
    // its own parent (`parentWentLeft`), and across only when that side runs off the screen.
    // Gives the submenu's left edge.
    static int cascadeLeft(const QRect &parent, int width, bool parentWentLeft, const QRect &screen,
                           int proposedLeft);
};
