#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// One channel of a guide file: its id and every display-name, the first being its name.
struct XmltvChannel
{
    QString id;
    QStringList names;
    QString icon;
    QString url;
};

// One programme, its times in Unix seconds (UTC); a missing stop is filled in by the store from
// the next programme of the channel.
struct XmltvProgramme
{
    QString channel;
    qint64 start = 0;
    std::optional<qint64> stop;
    QString title;
    QString subTitle;
    QString desc;
    QString category;
    QString episodeNum;
    QString icon;
};
