#pragma once
#include <QString>
#include <QTimeZone>

// Fills in the placeholders of a replay address template for one programme:
//   {utc} ${start} {utcend} ${end} {lutc} ${now} ${timestamp}   Unix seconds; with ":YmdHMS"-like
//                                                               letters, that time in UTC
//   {duration} {duration:X} {offset} {offset:X}                  seconds (divided by X): the length,
//                                                               and how long ago it started
//   {Y} {m} {d} {H} {M} {S}                                     the start, in local time
//   ${(b)yyyyMMddHHmmss} ${(e)…}                                 start and end in local time, any
//                                                               pattern of y M d H m s; "|UTC" or
//                                                               ":UTC" after it for UTC; (b)timestamp
//                                                               for Unix seconds
// "Local" is the zone given, so that the result does not depend on the machine.
class CatchupTemplate
{
public:
    struct Times
    {
        qint64 start = 0;
        qint64 stop = 0;
        qint64 now = 0;
    };

    explicit CatchupTemplate(QTimeZone zone) : m_zone(std::move(zone)) {}

    // The template filled in; empty, with the placeholder named in *unknown, when one is not known.
    QString expand(const QString &text, const Times &times, QString *unknown) const;

private:
    QTimeZone m_zone;
};
