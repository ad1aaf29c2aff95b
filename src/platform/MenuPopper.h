#pragma once
#include <QPoint>

class QMenu;

// Shows a pop-up menu at a point and returns when it closes; tests record instead of blocking.
class MenuPopper
{
public:
    virtual ~MenuPopper() = default;
    virtual void popup(QMenu *menu, const QPoint &globalPos) = 0;
};
