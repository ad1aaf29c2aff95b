#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <QHash>
#include <QList>

// The TXT playlist form: "分组,#genre#" starts a group, "名称,地址" lines follow; a channel's
// several addresses are joined with "#" or come on repeated lines of the same name in the group
// (a "$label" after an address names the line: LineLabel). The group's channels are held
// until it ends, at most GroupLimit of them with at most StreamLimit addresses each, so repeated
// lines merge in constant memory and linear time.
class TxtPlaylistParser
{
public:
    static constexpr qsizetype GroupLimit = 4096;
    static constexpr qsizetype StreamLimit = 100;

    explicit TxtPlaylistParser(const PlaylistOutput &output) : m_output(output) {}

    void line(const QString &text, qint64 number);
    void finish();

private:
    void flush();

    const PlaylistOutput &m_output;
    QString m_group;
    QList<PlaylistChannel> m_channels;
    QHash<QString, qsizetype> m_byName;
};
