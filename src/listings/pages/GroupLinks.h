#pragma once
#include "listings/pages/OrderedChannels.h"

#include <QString>
#include <QUrl>

#include <functional>

class ListingsStore;

// The links that limit 节目表 and 全部频道 to a playlist group: 电视 (every TV channel), each TV
// group, then 广播 (every radio channel) and each radio group; the current one is plain text.
// Empty when no playlist names a group.
QString groupLinks(const ListingsStore &store, const ChannelSelection &current,
                   const std::function<QUrl(const ChannelSelection &)> &address);
