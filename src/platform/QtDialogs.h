#pragma once
#include "platform/Dialogs.h"

// Dialogs as real modal Qt boxes.
class QtDialogs final : public Dialogs
{
public:
    void messageBox(const QString &text, MessageIcon icon,
                    const std::optional<QString> &title = std::nullopt) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    std::optional<QDate> calendarBox(const QDate &start) override;
};
