/*
 * Formats one date into the padded and unpadded strings and the weekday number that guide
 * addresses use.
 */
#include "guides/CalendarTokens.h"

CalendarTokens CalendarTokens::forDate(const QDate &date)
{
    auto twoDigits = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    CalendarTokens t;
    // The year is padded to four digits; for example, 2004-01-05 gives a yyyymmdd of 20040105.
    t.yyyy = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    t.m = QString::number(date.month());
    t.mm = twoDigits(date.month());
    t.dd = twoDigits(date.day());
    t.yyyymmdd = t.yyyy + t.mm + t.dd;
    t.weekday = date.dayOfWeek();
    return t;
}
