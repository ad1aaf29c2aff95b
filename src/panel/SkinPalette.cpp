#include "panel/SkinPalette.h"

#include <QtGlobal>

// The pictures are compiled into the static UI library; naming the resource here keeps the
// linker from dropping them.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

SkinPalette::SkinPalette()
{
    initResources();
    m_normal = QPixmap(QStringLiteral(":/skin/a.png"));
    m_hover = QPixmap(QStringLiteral(":/skin/b.png"));
    m_pressed = QPixmap(QStringLiteral(":/skin/c.png"));
}
