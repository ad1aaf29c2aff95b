#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>
#include <QStringList>

class ListingsStore;

// 全部频道: the guide's channels in the grid's order (my channels first), GridPageSize a page,
// each with its number of programmes, linked to its page for the guide day and to its row on the
// grid; the filter keeps those with a name that holds it. Each has ☆, or ★ when it is one of
// `favourites`.
QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites = {}, const pagepart::ChannelLogoLookup &logos = {});
