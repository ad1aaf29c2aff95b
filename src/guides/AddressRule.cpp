/*
 * Builds a guide address by appending date tokens and a number to the base value, as the rule
 * directs; no separator is checked or added before the appended part.
 */
#include "guides/AddressRule.h"

#include "guides/CalendarTokens.h"

QString composeAddress(AddressRule rule, int parameter, const QString &value, const CalendarTokens &t)
{
    static const QString sep = QStringLiteral("&");
    switch (rule) {
    case AddressRule::Plain:
        return value;
    case AddressRule::CctvDatedPath:
        return value + t.yyyymmdd + QLatin1Char('/') + QString::number(parameter) + QStringLiteral(".shtml");
    case AddressRule::WeekdayPage:
        return value + QString::number(t.weekday) + QStringLiteral(".html");
    case AddressRule::ChannelDatedQuery:
        // For example, base B on 5 January 2004 with channel 3 gives
        // B?proyear=2004&promonth=1&proday=05&prochannel=ch3; the month is unpadded and the day is
        // padded.
        return value + QStringLiteral("?proyear=") + t.yyyy + sep + QStringLiteral("promonth=") + t.m + sep + QStringLiteral("proday=") + t.dd + sep
            + QStringLiteral("prochannel=ch") + QString::number(parameter);
    case AddressRule::SbnDatedQuery:
        return value + QStringLiteral("year=") + t.yyyy + sep + QStringLiteral("month=") + t.mm + sep + QStringLiteral("date=") + t.dd;
    }
    // A rule value outside the listed cases returns the value unchanged.
    return value;
}
