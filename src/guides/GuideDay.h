#pragma once
#include <QDate>
#include <optional>

class Clock;

// The day whose programmes the dated entries ask for. It follows the calendar (today, read from
// the clock at each choice) until a date is chosen; a chosen date stays that date after midnight.
// Nothing of it is stored: every run begins with today.
class GuideDay
{
public:
    explicit GuideDay(const Clock &clock);

    QDate date() const;
    QDate today() const;
    bool followsCalendar() const { return !m_chosen; }

    void followCalendar();
    // An invalid date follows the calendar again.
    void setDate(const QDate &date);
    // Today plus the given number of days, fixed now.
    void setDaysAhead(int days);

private:
    const Clock &m_clock;
    std::optional<QDate> m_chosen;
};
