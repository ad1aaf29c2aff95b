#pragma once
#include <QPixmap>

// The three pictures of every picture button, the panel's hidden images a, b and c.
// The panel holds them; the browser window's go picture borrows them.
class SkinPalette
{
public:
    SkinPalette();
    const QPixmap &normal() const { return m_normal; }   // a
    const QPixmap &hover() const { return m_hover; }     // b
    const QPixmap &pressed() const { return m_pressed; } // c

private:
    QPixmap m_normal, m_hover, m_pressed;
};
