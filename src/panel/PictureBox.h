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

    // The keyboard's and the screen reader's press of a picture button that takes the focus.
    Q_INVOKABLE void activate() { emit activated(); }

signals:
    // A complete left-button click: pressed and released over the box.
    void clicked();
    // Enter, Space, Down, the menu key or Shift+F10 with the focus on it, or a screen reader's press.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPixmap m_picture;
    bool m_stretch;
    bool m_leftDown = false;
};
