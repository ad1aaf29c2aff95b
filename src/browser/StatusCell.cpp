#include "browser/StatusCell.h"

#include "skin/Skin.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

StatusCell::StatusCell(const QString &objectName, QWidget *parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMouseTracking(true);
}

void StatusCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the main button: a right-click that opens the menu soon after another is no request
    // for the address box (X reports it as a double-click when the pointer has not moved).
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    emit doubleClicked();
}

void StatusCell::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

void StatusCell::keyPressEvent(QKeyEvent *event)
{
    if (!(event->modifiers() & ~Qt::KeypadModifier) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit doubleClicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void StatusCell::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    skin::paintFocusFrame(painter, contentsRect().adjusted(0, 0, -1, -1), palette().color(QPalette::WindowText));
}
