/*
 * Parses the TXT form line by line: a group line flushes the held channels and sets the group, and
 * a channel line's addresses either merge into an earlier channel of the same name in the held
 * batch or start a new one. Channels leave through flush(), at a new group, when GroupLimit are
 * held, or in finish(), in the order they first appeared.
 */
#include "listings/playlists/TxtPlaylistParser.h"

#include "listings/playlists/LineLabel.h"
#include "listings/playlists/StreamLine.h"

#include <algorithm>


void TxtPlaylistParser::line(const QString &raw, qint64 number)
{
    const QStringView text = QStringView(raw).trimmed();
    if (text.isEmpty())
        return;
    qsizetype comma = text.indexOf(u',');
    // Whichever comma comes first, ASCII or full-width, ends the name.
    if (const qsizetype wide = text.indexOf(u'，'); comma < 0 || (wide >= 0 && wide < comma))
        comma = wide;
    if (comma < 0) {
        if (text.front() != u'#') // a comment otherwise
            m_output.refuse(number, QStringLiteral("不是“名称,地址”的形式。"));
        return;
    }
    const QString name = text.left(comma).trimmed().toString().simplified();
    const QStringView rest = text.mid(comma + 1).trimmed();
    // Tested before the comment rule, so a group line whose name starts with '#' still opens a
    // group.
    if (rest.startsWith(u"#genre#", Qt::CaseInsensitive)) {
        flush();
        m_group = name;
        return;
    }
    // Any other line starting with '#' is a comment, even with a comma in it.
    if (text.front() == u'#')
        return;
    QList<PlaylistStream> streams;
    for (QStringView part : rest.split(u'#', Qt::SkipEmptyParts)) {
        const LineLabel::Split line = LineLabel::split(part.trimmed());
        if (line.text.isEmpty())
            continue;
        StreamLine::Parsed parsed = StreamLine::parse(line.text);
        parsed.stream.label = line.label;
        if (parsed.refusal.isEmpty())
            streams.append(std::move(parsed.stream));
        else
            m_output.refuse(number, name.isEmpty() ? parsed.refusal : QStringLiteral("“%1”：%2").arg(name, parsed.refusal));
    }
    // A line whose addresses were all refused adds nothing; its refusals were already reported.
    if (streams.isEmpty())
        return;
    if (name.isEmpty()) {
        m_output.refuse(number, QStringLiteral("频道没有名称。"));
        return;
    }
    // Merging looks only within the held batch: once flushed, a repeated name starts a new
    // channel.
    if (auto it = m_byName.constFind(name); it != m_byName.cend()) {
        QList<PlaylistStream> &known = m_channels[*it].streams;
        for (PlaylistStream &stream : streams) {
            // An address asked for the same way as one already held is dropped silently, whatever
            // its label.
            if (std::any_of(known.cbegin(), known.cend(), [&](const PlaylistStream &k) { return k.sameLine(stream); }))
                continue;
            if (known.size() >= StreamLimit) {
                m_output.refuse(number, QStringLiteral("“%1”的地址超过 %2 个，其余的已跳过。").arg(name).arg(StreamLimit));
                break;
            }
            known.append(std::move(stream));
        }
        return;
    }
    if (streams.size() > StreamLimit) {
        m_output.refuse(number, QStringLiteral("“%1”的地址超过 %2 个，其余的已跳过。").arg(name).arg(StreamLimit));
        streams.resize(StreamLimit);
    }
    // Reaching GroupLimit hands out the batch and starts a new one, bounding memory; later repeats
    // of those names then become separate channels.
    if (m_channels.size() >= GroupLimit)
        flush();
    PlaylistChannel channel;
    channel.name = name;
    channel.group = m_group;
    channel.line = number;
    channel.streams = std::move(streams);
    // The index into m_channels stays valid until the next flush clears both.
    m_byName.insert(name, m_channels.size());
    m_channels.append(std::move(channel));
}

void TxtPlaylistParser::flush()
{
    for (PlaylistChannel &channel : m_channels)
        m_output.channel(std::move(channel));
    m_channels.clear();
    m_byName.clear();
}

void TxtPlaylistParser::finish()
{
    flush();
}
