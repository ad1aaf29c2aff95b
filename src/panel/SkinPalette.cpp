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
    m_a = QPixmap(QStringLiteral(":/skin/a.png"));
    m_b = QPixmap(QStringLiteral(":/skin/b.png"));
    m_c = QPixmap(QStringLiteral(":/skin/c.png"));
}
