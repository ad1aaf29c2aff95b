#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <QString>
#include <QTimeZone>

// The address that replays a past programme of a channel, in each style playlists use:
//   default    the template (catchup-source) is the address
//   append     the template is added to the channel's address ("?" becomes "&" after a query)
//   shift      "?utc={utc}&lutc={lutc}" is added (also "timeshift")
//   flussonic  the channel's …/NAME.m3u8 becomes …/NAME-{utc}-{duration}.m3u8 and …/mpegts
//              …/timeshift_abs-{utc}.ts ("fs" too; "flussonic-hls" and "flussonic-ts" force one)
//   xc         Xtream Codes: …/live/USER/PASS/ID.ts becomes
//              …/timeshift/USER/PASS/{duration:60}/{Y}-{m}-{d}:{H}-{M}/ID.ts
// with the placeholders of CatchupTemplate. Only programmes that have begun, within the days the
// entry allows (DefaultDays when it says none), and only an address that is a stream come out.
class CatchupAddress
{
public:
    static constexpr int DefaultDays = 7;

    struct Result
    {
        QString address;
        QString error; // why there is none, in a sentence

        bool ok() const { return error.isEmpty(); }
    };

    explicit CatchupAddress(QTimeZone zone) : m_zone(std::move(zone)) {}

    // Whether the programme starting then can be replayed now (ignoring the template).
    QString refusal(const CatchupSettings &catchup, qint64 start, qint64 now) const;
    Result build(const CatchupSettings &catchup, const QString &streamAddress, qint64 start, qint64 stop,
                 qint64 now) const;

private:
    QTimeZone m_zone;
};
