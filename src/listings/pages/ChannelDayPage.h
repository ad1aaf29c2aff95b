#pragma once
#include "listings/pages/ChannelLogo.h"
#include "listings/pages/OwnRequests.h"

#include <QDate>
#include <QString>

class ListingsStore;
class ReminderCells;

// A channel's day in local time (the guide day when the request names none): its programmes with
// category and description, the one on air highlighted, links to the day before and after, and a
// heading that links to the station's own page.
QString channelDayPage(const ListingsStore &store, const ChannelDayRequest &request, const QDate &guideDay, qint64 now,
                       const ReminderCells &reminders, const pagepart::ChannelLogoLookup &logos = {});
