#pragma once
#include "platform/StreamHeaders.h"

#include <QList>
#include <QString>

#include <functional>

// One address of a channel, the headers it must be asked for with, and the name the playlist
// gives that line (TXT's "$电信"; empty when it gives none).
struct PlaylistStream
{
    QString address;
    StreamHeaders headers;
    QString label;

    // The same address asked for the same way, whatever the line is called.
    bool sameLine(const PlaylistStream &other) const { return address == other.address && headers == other.headers; }

    friend bool operator==(const PlaylistStream &, const PlaylistStream &) = default;
};

// How a channel's past programmes are replayed, as its playlist entry says: the style
// ("default", "append", "shift", "flussonic", "xc", …, lower-case), the template of the
// address and the days back it reaches (0: not said).
struct CatchupSettings
{
    QString style;
    QString source;
    int days = 0;

    bool isEnabled() const { return !style.isEmpty(); }
    friend bool operator==(const CatchupSettings &, const CatchupSettings &) = default;
};

// A channel of a playlist, with its addresses in the playlist's order (the first is played, the
// others are the alternatives).
struct PlaylistChannel
{
    QString name;
    QString tvgId;
    QString tvgName;
    QString logo;
    QString group;
    QString chno;
    bool radio = false;
    QList<PlaylistStream> streams;
    CatchupSettings catchup;
    qint64 line = 0; // where its entry starts
};

// Where the parsers put what they read.
struct PlaylistOutput
{
    std::function<void(PlaylistChannel &&)> channel;
    std::function<void(qint64 line, const QString &reason)> refuse;
    std::function<void(qint64 line, const QString &address)> guideAddress;
};
