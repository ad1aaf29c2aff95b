#pragma once
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>

class ListingsStore;
class ReminderCells;

// 搜索节目: the programmes from the guide day on whose texts hold the query, the earliest
// SearchLimit of them, grouped by day and, within a day, by channel in the order they first come on.
QString searchPage(const ListingsStore &store, const SearchRequest &request, const QDate &guideDay, qint64 now,
                   const ReminderCells &reminders);

inline constexpr int SearchLimit = 300;
