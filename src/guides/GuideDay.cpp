/*
 * Gives the guide day, asking the clock on every call unless a date is fixed. For example,
 * setDaysAhead(2) on a Monday fixes Wednesday.
 */
#include "guides/GuideDay.h"

#include "platform/Clock.h"

GuideDay::GuideDay(const Clock &clock) : m_clock(clock)
{
}

QDate GuideDay::today() const
{
    return m_clock.now().date();
}

QDate GuideDay::date() const
{
    return m_chosen.value_or(today());
}

void GuideDay::followCalendar()
{
    m_chosen.reset();
}

void GuideDay::setDate(const QDate &date)
{
    if (date.isValid())
        m_chosen = date;
    else
        m_chosen.reset();
}

void GuideDay::setDaysAhead(int days)
{
    setDate(today().addDays(days));
}
