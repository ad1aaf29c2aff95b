#pragma once
#include "panel/PanelControl.h"

#include <QPixmap>

// A picture of the panel: frame piece, icon, palette image or picture button.
class PictureBox : public PanelControl
{
    Q_OBJECT
public:
    explicit PictureBox(const QString &objectName, QWidget *parent, bool stretch = true);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

signals:
    // A complete left-button click: pressed and released over the box.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_stretch;
    bool m_leftDown = false;
};
