/*
 * Loads the three button pictures from the resources when constructed.
 */
#include "skin/SkinPalette.h"

SkinPalette::SkinPalette()
{
    m_normal = QPixmap(QStringLiteral(":/skin/a.png"));
    m_hover = QPixmap(QStringLiteral(":/skin/b.png"));
    m_pressed = QPixmap(QStringLiteral(":/skin/c.png"));
}
