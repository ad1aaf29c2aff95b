#pragma once
#include <QColor>

// The blue-grey background of the panel, the browser, the reminder and the date entry window.
inline QColor skinColour()
{
    return QColor(0x52, 0x65, 0x92);
}
