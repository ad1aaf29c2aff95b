#pragma once
#include <QDate>
#include <QString>

// A moment's local date and clock time for the pages, the zone's offset looked up once per
// quarter hour and kept: Qt asks the C library for each moment, and with no TZ set the C library
// reads the zone file's status every time, the most of a grid page's work.
namespace localclock {

// Seconds east of UTC at `seconds` (Unix time).
int offsetAt(qint64 seconds);
QDate dateOf(qint64 seconds);
// "20:05"
QString clockOf(qint64 seconds);
// "12月13日 20:05"
QString dayAndClockOf(qint64 seconds);

} // namespace localclock
