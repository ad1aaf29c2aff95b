#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/store/ListingsStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ReminderCells;
class StreamCells;

// 现在播出: every channel with the programme on air, how far it has run, and the next one, in
// the order of `channelOrder` (channels it lacks last, as the store gives them). Each channel has ☆,
// or ★ when it is one of `favourites`, and 观看 when a playlist plays it.
QString nowPage(QList<ListingsStore::NowAndNext> rows, const QStringList &channelOrder, qint64 now,
                const ReminderCells &reminders, const QStringList &favourites = {},
                const pagepart::ChannelLogoLookup &logos = {}, const StreamCells *streams = nullptr);

// When a page made of these rows is out of date: the first end of a programme on air, or the
// first start where none is.
std::optional<qint64> nowPageExpiry(const QList<ListingsStore::NowAndNext> &rows);
