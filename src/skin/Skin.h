#pragma once
#include <QColor>
#include <QFont>

class QLabel;
class QPainter;
class QRect;
class QString;
class QWidget;

// The program's look, shared by its windows.
namespace skin {
// The blue-grey background of the panel, the browser, the reminder and the date entry window.
QColor colour();
// Fills the widget's background with the skin colour.
void setBackground(QWidget *widget);
// White text, as on the skin colour.
void setWhiteText(QWidget *widget);
// A label in white text with its control name.
QLabel *whiteLabel(const QString &text, QWidget *parent, const QString &objectName);
// The windows' 宋体 at a size; the program maps the family to an installed CJK font.
QFont songti(double points, bool bold = false);
// The focus frame of a control that has the keyboard (the panel's pictures, 转 到, a status bar
// cell): a dotted line of one pixel around the inside rectangle, in the colour given.
void paintFocusFrame(QPainter &painter, const QRect &inside, const QColor &colour);
} // namespace skin
