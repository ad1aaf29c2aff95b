/*
 * Small helpers that apply the shared look to widgets. The palette helpers each copy the widget's
 * palette, change one role and set it back, so the other roles stay as they were.
 */
#include "skin/Skin.h"

#include <QLabel>
#include <QPainter>

QColor skin::colour()
{
    return QColor(0x52, 0x65, 0x92);
}

void skin::setBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour());
    widget->setPalette(palette);
    // Without auto-fill, the Window colour in the palette is not painted behind the widget.
    widget->setAutoFillBackground(true);
}

void skin::setWhiteText(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

QLabel *skin::whiteLabel(const QString &text, QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    setWhiteText(label);
    return label;
}

QFont skin::songti(double points, bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void skin::paintFocusFrame(QPainter &painter, const QRect &inside, const QColor &colour)
{
    // save and restore leave the caller's pen, brush and hints as they were once the frame is
    // drawn.
    painter.save();
    // With antialiasing off, the one-pixel dots stay on whole pixels instead of blurring.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(inside);
    painter.restore();
}
