#pragma once
#include "platform/Failure.h"

#include <QDate>
#include <QString>
#include <optional>

enum class MessageIcon { None, Critical, Question, Exclamation, Information };

// Modal message and input boxes. Tests script the answers.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // No title (std::nullopt) lets the platform choose one; an empty text is an empty title.
    virtual void messageBox(const QString &text, MessageIcon icon,
                            const std::optional<QString> &title = std::nullopt) = 0;
    // The text typed, or empty text when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title,
                             const QString &defaultText) = 0;
    // A yes-or-no question: true for 是. Boxes that cannot ask answer no.
    virtual bool question(const QString &text, const QString &title)
    {
        (void)text;
        (void)title;
        return false;
    }
    // A calendar that starts at the given date: the date chosen, or nothing when cancelled.
    virtual std::optional<QDate> calendarBox(const QDate &start) = 0;
};

// The error box of the guide entries and custom slots: the description as text, the number as title.
inline void showFailureBox(Dialogs &dialogs, const Failure &failure)
{
    dialogs.messageBox(failure.description, MessageIcon::Critical, QString::number(failure.number));
}
