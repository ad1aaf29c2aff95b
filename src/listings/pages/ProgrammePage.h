#pragma once
#include "listings/pages/OwnRequests.h"

#include <QString>

class ListingsStore;
class ReminderCells;

// A programme's page: its channel, day, time, length, title, sub-title, episode, category and
// description, 提醒我, and the other airings of its title on any channel, by time.
QString programmePage(const ListingsStore &store, const ProgrammeRequest &request, qint64 now,
                      const ReminderCells &reminders);

// At most this many other airings are listed.
inline constexpr int AiringsLimit = 200;

// An episode as people read it: xmltv_ns "1.4/10." (counted from 0) is 第 2 季 第 5/10 集;
// anything else stays as the guide wrote it.
QString episodeText(const QString &episodeNum);
