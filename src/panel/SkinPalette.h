#pragma once
#include <QPixmap>

// The three pictures of every picture button: normal (a), hover (b), pressed (c).
// The panel holds them; the browser window's go picture borrows them.
class SkinPalette
{
public:
    SkinPalette();
    const QPixmap &a() const { return m_a; }
    const QPixmap &b() const { return m_b; }
    const QPixmap &c() const { return m_c; }

private:
    QPixmap m_a, m_b, m_c;
};
