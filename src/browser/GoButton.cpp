#include "browser/GoButton.h"

#include "skin/SkinPalette.h"
#include "skin/Skin.h"
#include "platform/AccessibleButton.h"

#include <QKeyEvent>
#include <QPainter>

GoButton::GoButton(const QString &caption, QWidget *parent) : QLabel(parent)
{
    // Before anything asks for this label's accessible interface, which is made once.
    accessibility::registerButtonClass("GoButton");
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
    // Between the address box and the page in the Tab order; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(caption);
}

void GoButton::activate()
{
    showPicture(m_normal);
    emit clicked();
}

void GoButton::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void GoButton::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The panel's focus frame, inside the picture, in the caption's colour.
    QPainter painter(this);
    skin::paintFocusFrame(painter, rect().adjusted(3, 1, -4, -2), palette().color(QPalette::WindowText));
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
