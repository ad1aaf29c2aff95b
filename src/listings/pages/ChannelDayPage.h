#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>
#include <QUrl>

class ListingsStore;
class ReminderCells;

// A channel's day in local time (the guide day when the request names none): its programmes with
// category and description, the one on air highlighted, links to the day before and after, and a
// heading that links to the station's own page. Today's page holds the anchor #now at the programme
// on air (or the next, between two).
QString channelDayPage(const ListingsStore &store, const ChannelDayRequest &request, const QDate &guideDay, qint64 now,
                       const ReminderCells &reminders, const pagepart::ChannelLogoLookup &logos = {});

// A channel's day page opened at the programme on air: the address with #now (a day other than
// today has no such anchor and opens at its top).
QUrl channelDayAddress(const ChannelDayRequest &request);
