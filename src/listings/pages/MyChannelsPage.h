#pragma once
#include "listings/pages/ChannelLogo.h"

#include <QDate>
#include <QString>
#include <QStringList>

class ListingsStore;

// 我的频道: the channels the user chose, in the user's order, each with its page of the day, 上移
// and 下移 to change the order, and ★ to take it off.
QString myChannelsPage(const ListingsStore &store, const QStringList &favourites, const QDate &guideDay, qint64 now,
                       const pagepart::ChannelLogoLookup &logos = {});
