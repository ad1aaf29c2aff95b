#include "platform/QtMenuPopper.h"

#include <QMenu>

void QtMenuPopper::popup(QMenu *menu, const QPoint &globalPos)
{
    menu->exec(globalPos);
}
