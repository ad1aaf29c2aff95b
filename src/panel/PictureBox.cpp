/*
 * Draws a panel picture, either stretched to the box or at its own size, and adds a focus frame
 * while the box has the focus. Keys and a complete left click become the activated and clicked
 * signals, while the pressed, moved and released signals still come from PanelControl.
 */
#include "panel/PictureBox.h"

#include "skin/Skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(const QString &objectName, QWidget *parent, bool stretch)
    : PanelControl(objectName, parent), m_stretch(stretch)
{
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // With no picture, nothing is drawn, not even the focus frame.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch)
        painter.drawPixmap(rect(), m_picture);
    else
        painter.drawPixmap(0, 0, m_picture);
    if (!hasFocus())
        return;
    // The focus frame: a dotted white line inside the picture's visible part, as the skin's
    // white captions on blue-grey; the minimise button reaches above the panel's top edge.
    QRect visible = rect();
    // mapFromParent(0, 0) is the panel's origin in this box's pixels, so a box at y = -5 in the
    // panel clips its visible part at y = 5.
    if (QWidget *panel = parentWidget())
        visible &= QRect(mapFromParent(QPoint(0, 0)), panel->size());
    skin::paintFocusFrame(painter, visible.adjusted(3, 2, -4, -3), Qt::white);
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
    case Qt::Key_Menu:
        // Keypad Enter carries only the keypad modifier, so it still activates.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
            break;
        activate();
        return;
    case Qt::Key_F10:
        if (event->modifiers() != Qt::ShiftModifier) // Shift+F10: the menu key's twin
            break;
        activate();
        return;
    default:
        break;
    }
    PanelControl::keyPressEvent(event);
}

void PictureBox::focusInEvent(QFocusEvent *event)
{
    PanelControl::focusInEvent(event);
    update();
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    PanelControl::focusOutEvent(event);
    update();
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    // A double-click that PanelControl treats as a new press also arrives here, because it calls
    // this virtual method.
    if (event->button() == Qt::LeftButton)
        m_leftDown = true;
    PanelControl::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the box, or a left release whose press went to another widget, is no
    // click; clicked is emitted after released.
    const bool click = event->button() == Qt::LeftButton && m_leftDown && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftDown = false;
    PanelControl::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
