#include "listings/pages/LocalTime.h"

#include <QDateTime>
#include <QHash>

#include <optional>

namespace localclock {

namespace {

// Zones change their offset on a quarter hour (in UTC) at the finest.
constexpr qint64 Quarter = 900;
constexpr qint64 Day = 86400;

int lookedUp(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
}

qint64 localSeconds(qint64 seconds)
{
    return seconds + offsetAt(seconds);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

void twoDigits(QString &out, int value)
{
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

} // namespace

int offsetAt(qint64 seconds)
{
    // A quarter whose two ends agree has no change inside it; one that holds a change is asked
    // moment by moment.
    thread_local QHash<qint64, std::optional<int>> quarters;
    const qint64 quarter = floorDiv(seconds, Quarter);
    auto found = quarters.constFind(quarter);
    if (found == quarters.cend()) {
        if (quarters.size() > 4096)
            quarters.clear();
        const int start = lookedUp(quarter * Quarter), end = lookedUp(quarter * Quarter + Quarter - 1);
        found = quarters.insert(quarter, start == end ? std::optional(start) : std::nullopt);
    }
    return found->has_value() ? **found : lookedUp(seconds);
}

QDate dateOf(qint64 seconds)
{
    // 2440588: the Julian day of 1 January 1970.
    return QDate::fromJulianDay(2440588 + floorDiv(localSeconds(seconds), Day));
}

QString clockOf(qint64 seconds)
{
    const qint64 inDay = localSeconds(seconds) - floorDiv(localSeconds(seconds), Day) * Day;
    QString text;
    text.reserve(5);
    twoDigits(text, int(inDay / 3600));
    text += u':';
    twoDigits(text, int(inDay / 60 % 60));
    return text;
}

QString dayAndClockOf(qint64 seconds)
{
    const QDate day = dateOf(seconds);
    return QString::number(day.month()) + u'月' + QString::number(day.day()) + u'日' + u' ' + clockOf(seconds);
}

} // namespace localclock
