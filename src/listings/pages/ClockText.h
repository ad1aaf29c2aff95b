#pragma once
#include <QString>

// A time as the pages print it, HH:mm in local time. Qt 6.4 asks the C library to read the zone
// again (a stat of /etc/localtime) for every conversion, which was the larger part of a page of a
// thousand times; the zone's offset is kept per quarter hour for a second instead.
QString clockText(qint64 seconds);
