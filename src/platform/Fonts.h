#pragma once
#include <QFont>

// The windows' 宋体 at a size; main maps the family to an installed CJK font.
inline QFont songti(double points, bool bold = false)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
