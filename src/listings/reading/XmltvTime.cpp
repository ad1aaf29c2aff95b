#include "listings/reading/XmltvTime.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil): the
// common case needs no time zone database.
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool allDigits(QByteArrayView text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

std::optional<qint64> parseXmltvTime(QByteArrayView text)
{
    text = text.trimmed();
    qsizetype n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    // Year, then month, day, hour, minute, second in pairs.
    if (n < 4 || n > 14 || n % 2 != 0)
        return std::nullopt;
    const QByteArrayView number = text.first(n);
    const int year = digits(number, 0, 4);
    const int month = n >= 6 ? digits(number, 4, 2) : 1;
    const int day = n >= 8 ? digits(number, 6, 2) : 1;
    const int hour = n >= 10 ? digits(number, 8, 2) : 0;
    const int minute = n >= 12 ? digits(number, 10, 2) : 0;
    const int second = n >= 14 ? digits(number, 12, 2) : 0;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;

    QByteArrayView zone = text.sliced(n).trimmed();
    int offsetSeconds = 0;
    if (zone.isEmpty() || zone == "Z" || zone == "UTC" || zone == "GMT") {
        offsetSeconds = 0;
    } else if ((zone[0] == '+' || zone[0] == '-') && zone.size() == 5 && allDigits(zone.sliced(1))) {
        const int hours = digits(zone, 1, 2), minutes = digits(zone, 3, 2);
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        // A zone name: the system's time zone database decides, its rules at that moment.
        const QTimeZone named(zone.toByteArray());
        if (!named.isValid())
            return std::nullopt;
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), named).toSecsSinceEpoch();
    }
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
}
