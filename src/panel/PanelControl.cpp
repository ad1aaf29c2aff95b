#include "panel/PanelControl.h"

#include <QMouseEvent>

PanelControl::PanelControl(const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void PanelControl::mousePressEvent(QMouseEvent *event)
{
    m_presses.pressed(event);
    emit pressed(event->button(), event->position());
}

void PanelControl::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
}

void PanelControl::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position());
}

// The second press of a real double-click is no new press; any other double-click is one.
void PanelControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_presses.isSecondPress(event))
        mousePressEvent(event);
}
