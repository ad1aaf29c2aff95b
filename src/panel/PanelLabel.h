#pragma once
#include "panel/PressTracker.h"

#include <QLabel>

// A transparent caption label of the panel that reports its mouse events to the panel.
class PanelLabel : public QLabel
{
    Q_OBJECT
public:
    PanelLabel(const QString &objectName, const QString &text, QWidget *parent);

signals:
    // Positions are in the label's own pixels.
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
