#pragma once
#include "panel/PressTracker.h"

#include <QPixmap>
#include <QWidget>

// A picture of the panel: frame piece, icon, palette image or picture button. It takes every
// mouse event that reaches it (so nothing falls through to the panel behind) and reports them.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(const QString &objectName, QWidget *parent, bool stretch = true);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

signals:
    // Positions are in the box's own pixels.
    void pressed(Qt::MouseButton button, QPointF pos);
    void moved(QPointF pos);
    void released(Qt::MouseButton button, QPointF pos);
    // A complete left-button click: pressed and released over the box.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_stretch;
    bool m_leftDown = false;
    PressTracker m_presses;
};
