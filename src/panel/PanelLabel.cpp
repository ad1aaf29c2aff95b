#include "panel/PanelLabel.h"

#include <QMouseEvent>

PanelLabel::PanelLabel(const QString &objectName, const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(objectName);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAlignment(Qt::AlignCenter);
}

void PanelLabel::mousePressEvent(QMouseEvent *event)
{
    m_presses.pressed(event);
    emit pressed(event->button(), event->position());
}

void PanelLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
}

void PanelLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position());
}

// The second press of a real double-click is no new press; any other double-click is one.
void PanelLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_presses.isSecondPress(event))
        mousePressEvent(event);
}
