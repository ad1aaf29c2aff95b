#pragma once
#include "platform/Dialogs.h"

#include <QPointer>

class QWidget;

// Dialogs as real modal Qt boxes, centred on the window they belong to.
class QtDialogs final : public Dialogs
{
public:
    void messageBox(const QString &text, MessageIcon icon,
                    const std::optional<QString> &title = std::nullopt) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
    std::optional<QDate> calendarBox(const QDate &start) override;
    bool question(const QString &text, const QString &title) override;

    // The window a box belongs to: the active one; while none is (the window manager has not yet
    // given the focus back after the previous box), the one the previous box belonged to.
    QWidget *owner();

private:
    QPointer<QWidget> m_lastOwner;
};
