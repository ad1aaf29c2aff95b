#include "platform/QtMenuPopper.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>

namespace {
// Qt places every submenu on its own, to the right when there is room: after a turn to the left
// at the screen's edge, the next level would open to the right again, over the first. This keeps
// the direction of a cascade once it has turned.
class CascadeDirection : public QObject
{
public:
    static CascadeDirection &instance()
    {
        static CascadeDirection filter;
        return filter;
    }

    void watch(QMenu *menu)
    {
        for (QAction *action : menu->actions()) {
            if (QMenu *sub = action->menu()) {
                sub->removeEventFilter(this);
                sub->installEventFilter(this);
                watch(sub);
            }
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *sub = qobject_cast<QMenu *>(object);
        auto *parent = sub ? qobject_cast<QMenu *>(sub->parentWidget()) : nullptr;
        auto *grandParent = parent ? qobject_cast<QMenu *>(parent->parentWidget()) : nullptr;
        if (!grandParent || !grandParent->isVisible())
            return false;
        const bool parentWentLeft = parent->geometry().center().x() < grandParent->geometry().center().x();
        QScreen *screen = parent->screen();
        if (!screen)
            return false;
        const int left = QtMenuPopper::cascadeLeft(parent->geometry(), sub->width(), parentWentLeft,
                                                   screen->availableGeometry(), sub->x());
        if (left != sub->x())
            sub->move(left, sub->y());
        return false;
    }
};
} // namespace

int QtMenuPopper::cascadeLeft(const QRect &parent, int width, bool parentWentLeft, const QRect &screen,
                              int proposedLeft)
{
    if (!parentWentLeft)
        return proposedLeft; // Qt's own choice: right, or left where the right edge forces it
    const int leftSide = parent.left() - width;
    if (leftSide >= screen.left())
        return leftSide;
    return parent.right() + 1; // no room on the left: the edge forces the turn
}

void QtMenuPopper::keepCascadeDirection(QMenu *menu)
{
    CascadeDirection::instance().watch(menu);
}

void QtMenuPopper::popup(QMenu *menu, const QPoint &globalPos)
{
    keepCascadeDirection(menu);
    menu->exec(globalPos);
}
