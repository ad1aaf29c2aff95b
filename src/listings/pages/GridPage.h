#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OrderedChannels.h"
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

class ListingsStore;

// 节目表: a page of channels down and one whole day across, each programme a link as wide as it
// is long, the running ones shaded, a line at the present moment, the channel column and the hour
// header fixed in place by style alone. The hour header holds an anchor every half hour
// (#t1930), so that an address can open the page scrolled to a time. `first` are the channel ids
// that go before the rest (my channels), in their order.
QString gridPage(const ListingsStore &store, const GridRequest &request, const QDate &guideDay, qint64 now,
                 const QStringList &first = {}, const pagepart::ChannelLogoLookup &logos = {});

inline constexpr int GridPageSize = 40;

// The anchor a grid of `day` opens at: half an hour before the present moment on today's grid,
// else the evening.
QString gridAnchor(const QDate &day, qint64 now);
// The grid's address with that anchor.
QUrl gridAddress(const GridRequest &request, const QDate &guideDay, qint64 now);
// A channel's row on the grid: its anchor ("c-" and the id's UTF-8 in hex, whatever the id holds),
// and the address of the page of `day` that holds the row at `place` (from 0, in the grid's order
// of the channels `selection` keeps).
QString gridChannelAnchor(const QString &channel);
QUrl gridChannelAddress(const QString &channel, qsizetype place, const QDate &day, const ChannelSelection &selection = {});
