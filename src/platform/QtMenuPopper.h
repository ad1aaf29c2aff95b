#pragma once
#include "platform/MenuPopper.h"

class QtMenuPopper final : public MenuPopper
{
public:
    void popup(QMenu *menu, const QPoint &globalPos) override;
};
