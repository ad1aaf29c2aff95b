#pragma once
#include "listings/pages/OwnRequests.h"

#include <QString>

class ListingsStore;

// The match of one playlist channel, to be changed: what it is matched to now, the guide channels
// whose names hold the filter (those with the channel's own words first when there is none), each
// offered as its match, and 不匹配 for none.
QString streamMatchPage(const ListingsStore &store, const StreamMatchRequest &request);
