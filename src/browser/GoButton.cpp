#include "browser/GoButton.h"

#include "skin/SkinPalette.h"
#include "skin/Skin.h"

GoButton::GoButton(const QString &caption, QWidget *parent) : QLabel(parent)
{
    m_picture = new QLabel(parent);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->stackUnder(this);

    setObjectName(QStringLiteral("Label1"));
    setText(caption);
    setAlignment(Qt::AlignCenter);
    setFont(skin::songti(10.5, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    setPalette(palette);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void GoButton::setPictures(const SkinPalette &skin)
{
    m_normal = skin.normal();
    m_hover = skin.hover();
    m_pressed = skin.pressed();
    showPicture(m_normal);
}

void GoButton::showPicture(const QPixmap &picture)
{
    // Nothing to show before the panel's skin has come.
    if (!picture.isNull())
        m_picture->setPixmap(picture);
}

void GoButton::mousePressEvent(QMouseEvent *)
{
    showPicture(m_pressed);
}

void GoButton::mouseDoubleClickEvent(QMouseEvent *)
{
    showPicture(m_pressed);
}

void GoButton::mouseMoveEvent(QMouseEvent *)
{
    showPicture(m_hover);
}

void GoButton::mouseReleaseEvent(QMouseEvent *)
{
    showPicture(m_normal);
    emit clicked();
}
