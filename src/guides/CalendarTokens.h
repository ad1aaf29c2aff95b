#pragma once
#include <QDate>
#include <QString>

// The guide day's date in the forms the guide addresses use, taken at the moment an entry is chosen.
struct CalendarTokens
{
    QString yyyymmdd; // 20040105
    QString yyyy;     // 2004
    QString m;        // 1 .. 12
    QString mm;       // 01 .. 12
    QString dd;       // 01 .. 31
    int weekday = 0;  // 1 Monday .. 7 Sunday, from the calendar whatever the locale

    static CalendarTokens forDate(const QDate &date);
};
