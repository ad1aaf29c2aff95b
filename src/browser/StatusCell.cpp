#include "browser/StatusCell.h"

#include <QContextMenuEvent>

StatusCell::StatusCell(const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMouseTracking(true);
}

void StatusCell::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

void StatusCell::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}
