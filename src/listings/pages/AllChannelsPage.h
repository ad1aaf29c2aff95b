#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>
#include <QStringList>

class ListingsStore;

// 全部频道: every channel of the guide by name, with its number of programmes, each linked to its
// page for the guide day; the filter keeps those with a name that holds it.
// Each has ☆, or ★ when it is one of `favourites`.
QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites = {}, const pagepart::ChannelLogoLookup &logos = {});
