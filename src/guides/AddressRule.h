#pragma once
#include <QString>

struct CalendarTokens;

// How an address is made from the value read from tv.dat.
enum class AddressRule {
    Plain,             // the value, unchanged
    CctvDatedPath,     // base + yyyymmdd + "/N.shtml"
    WeekdayPage,       // base + weekday + ".html"
    ChannelDatedQuery, // base + "?proyear=…&promonth=…&proday=…&prochannel=chN"
    SbnDatedQuery,     // base + "year=…&month=…&date=…"
};

// `parameter` is the page number N of CctvDatedPath or the channel number N of ChannelDatedQuery.
QString composeAddress(AddressRule rule, int parameter, const QString &value, const CalendarTokens &tokens);
