#pragma once
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>

class ListingsStore;
class ReminderCells;

// 搜索节目: the programmes from the guide day on whose texts hold the query, those still to come
// (or on air) first and those that ended behind a link of their own, limited to a genre when one
// is chosen, SearchLimit a page, grouped by day and, within a day, by channel in the order they
// first come on.
QString searchPage(const ListingsStore &store, const SearchRequest &request, const QDate &guideDay, qint64 now,
                   const ReminderCells &reminders);

inline constexpr int SearchLimit = 300;
// Matches are counted up to this many past the page's start ("找到超过 1000 个节目").
inline constexpr int SearchCountCap = 1000;
