#include "panel/SkinPalette.h"

SkinPalette::SkinPalette()
    : m_a(QStringLiteral(":/skin/a.png")), m_b(QStringLiteral(":/skin/b.png")), m_c(QStringLiteral(":/skin/c.png"))
{
}
