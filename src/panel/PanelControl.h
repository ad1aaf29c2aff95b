#pragma once
#include "panel/PressTracker.h"

#include <QLabel>

// A control of the panel, picture or caption label, that reports its mouse events to the panel.
// It takes every mouse event that reaches it, so nothing falls through to the panel behind.
class PanelControl : public QLabel
{
    Q_OBJECT
public:
    PanelControl(const QString &objectName, QWidget *parent);

signals:
    // Positions are in the control's own pixels.
    void pressed(Qt::MouseButton button, QPointF pos);
    void moved(QPointF pos);
    void released(Qt::MouseButton button, QPointF pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    PressTracker m_presses;
};
