#pragma once
#include "panel/PanelControl.h"

// A transparent caption label of the panel.
class PanelLabel : public PanelControl
{
    Q_OBJECT
public:
    PanelLabel(const QString &objectName, const QString &text, QWidget *parent);
};
