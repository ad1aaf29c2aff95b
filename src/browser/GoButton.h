#pragma once
#include <QLabel>
#include <QPixmap>

class SkinPalette;

// The go label over the go picture of the address row. It puts its own pictures on the go
// picture: pressed on a press, hover on a move, normal on a release, and then emits clicked(),
// whatever button and wherever the pointer is.
class GoButton : public QLabel
{
    Q_OBJECT
public:
    // The go picture is made beside the label, behind it.
    GoButton(const QString &caption, QWidget *parent);

    QLabel *picture() const { return m_picture; }
    // The three pictures come from the panel's skin once it exists.
    void setPictures(const SkinPalette &skin);
    void showNormalPicture() { showPicture(m_normal); }
    // The keyboard's and the screen reader's press: the release of a click, without the pointer.
    Q_INVOKABLE void activate();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPicture(const QPixmap &picture);

    QLabel *m_picture;
    QPixmap m_normal, m_hover, m_pressed;
};
