#include "panel/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(const QString &objectName, QWidget *parent, bool stretch)
    : QWidget(parent), m_stretch(stretch)
{
    setObjectName(objectName);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        painter.drawPixmap(rect(), m_picture);
    else
        painter.drawPixmap(0, 0, m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_presses.pressed(event);
    if (event->button() == Qt::LeftButton)
        m_leftDown = true;
    emit pressed(event->button(), event->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = event->button() == Qt::LeftButton && m_leftDown && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftDown = false;
    emit released(event->button(), event->position());
    if (click)
        emit clicked();
}

// The second press of a real double-click neither presses nor clicks again; any other
// double-click is a press.
void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_presses.isSecondPress(event))
        mousePressEvent(event);
}
