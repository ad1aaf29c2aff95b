/*
 * Sets the caption label's text and centres it; everything else comes from PanelControl.
 */
#include "panel/PanelLabel.h"

PanelLabel::PanelLabel(const QString &objectName, const QString &text, QWidget *parent)
    : PanelControl(objectName, parent)
{
    setText(text);
    setAlignment(Qt::AlignCenter);
}
