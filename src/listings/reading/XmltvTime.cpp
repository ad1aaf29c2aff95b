/*
 * Parses an XMLTV time by counting its leading digits, reading the year and any pairs present,
 * filling missing parts from the start of the period, then letting XmltvZone read the rest as the
 * zone.
 */
#include "listings/reading/XmltvTime.h"

#include "listings/reading/XmltvZone.h"

#include <QDateTime>

namespace {
// The caller has already checked that each of these characters is a digit.
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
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
    // For "2026121419 +0800", n is 10: December 14, 19:00, 11:00 UTC.
    const int month = n >= 6 ? digits(number, 4, 2) : 1;
    const int day = n >= 8 ? digits(number, 6, 2) : 1;
    const int hour = n >= 10 ? digits(number, 8, 2) : 0;
    const int minute = n >= 12 ? digits(number, 10, 2) : 0;
    const int second = n >= 14 ? digits(number, 12, 2) : 0;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const auto zone = XmltvZone::parse(text.sliced(n).trimmed());
    if (!zone)
        return std::nullopt;
    return zone->toSecsSinceEpoch(QDate(year, month, day), QTime(hour, minute, second));
}
