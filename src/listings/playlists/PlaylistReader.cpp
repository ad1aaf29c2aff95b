/*
 * Works out whether input is a playlist and of which form, then streams it: PlaylistLineReader
 * yields lines, the first line with a verdict picks M3uParser or TxtPlaylistParser, and every
 * later line goes to that parser. The parsers report through a PlaylistOutput whose callbacks
 * count channels and refusals into the Result and pass channels on to the caller's Sink. judge()
 * also serves looksLikePlaylist() on a byte prefix, and guideAddresses() reuses read(), stopping
 * it through the progress callback once a channel appears.
 */
#include "listings/playlists/PlaylistReader.h"

#include "listings/playlists/M3uParser.h"
#include "listings/playlists/PlaylistLineReader.h"
#include "listings/playlists/StreamAddress.h"
#include "listings/playlists/TxtPlaylistParser.h"

#include <optional>

namespace {

enum class Verdict { Undecided, M3u, Txt, NotPlaylist };

// What the first lines that say anything show the input to be.
Verdict judge(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return Verdict::Undecided;
    // Tested before the comment rule below, so "#EXTM3U" or "#EXTINF" decides M3U rather than
    // counting as a comment.
    if (line.startsWith(u"#EXT", Qt::CaseInsensitive))
        return Verdict::M3u;
    if (line.startsWith(u'<') || line.startsWith(u'{'))
        return Verdict::NotPlaylist; // XML, HTML, JSON
    // A TXT group header, with an ASCII or a full-width comma.
    if (line.contains(u",#genre#", Qt::CaseInsensitive) || line.contains(u"，#genre#", Qt::CaseInsensitive))
        return Verdict::Txt;
    if (line.startsWith(u'#'))
        return Verdict::Undecided; // a comment
    if (!StreamAddress::scheme(line).isEmpty() && line.contains(u"://") && !line.contains(u','))
        return Verdict::M3u; // a plain list of addresses
    // The ASCII comma is used whenever there is one, even if a full-width one comes earlier.
    const qsizetype comma = line.indexOf(u',') >= 0 ? line.indexOf(u',') : line.indexOf(u'，');
    // comma > 0 demands a name before the comma; the part after it only has to contain "://".
    if (comma > 0 && line.mid(comma + 1).contains(u"://"))
        return Verdict::Txt;
    return Verdict::NotPlaylist;
}

} // namespace

bool PlaylistReader::looksLikePlaylist(QByteArrayView head)
{
    if (head.startsWith("\x1f\x8b"))
        return false; // gzip: a compressed guide
    if (head.startsWith("\xef\xbb\xbf"))
        head = head.sliced(3);
    // The markers are ASCII, so a GBK name on the way reads as well as UTF-8 does here; the last
    // line may be cut short and is left out when more came before it.
    const QString text = QString::fromUtf8(head);
    const QStringList lines = text.split(u'\n');
    // Example: "#EXTM3U\n#EXTINF" splits into two parts and only the first is judged; a head with
    // no newline at all is judged whole.
    const qsizetype whole = lines.size() > 1 ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < whole; ++i) {
        switch (judge(lines[i])) {
        case Verdict::M3u:
        case Verdict::Txt:
            return true;
        case Verdict::NotPlaylist:
            return false;
        case Verdict::Undecided:
            break;
        }
    }
    // Only blank lines and comments seen: not enough to call it a playlist.
    return false;
}

QStringList PlaylistReader::guideAddresses(QIODevice &input)
{
    bool channel = false;
    Sink sink;
    sink.channel = [&](PlaylistChannel &&) { channel = true; };
    // Returning false after the first channel makes read() stop with its cancel error, by which
    // time the header's guide addresses are already in the result.
    sink.progress = [&](qint64) { return !channel; };
    return PlaylistReader().read(input, sink).guideAddresses;
}

PlaylistReader::Result PlaylistReader::read(QIODevice &input, const Sink &sink) const
{
    Result result;
    PlaylistOutput output;
    output.channel = [&](PlaylistChannel &&channel) {
        ++result.channels;
        sink.channel(std::move(channel));
    };
    output.refuse = [&](qint64 line, const QString &reason) {
        ++result.refused;
        // Every refusal is counted; only the first RefusalsKept keep their line and reason.
        if (result.refusals.size() < RefusalsKept)
            result.refusals.append({line, reason});
    };
    output.guideAddress = [&](qint64 line, const QString &address) {
        // A repeated address is dropped silently; past GuideAddressesKept each new one becomes a
        // refusal, cut to 200 characters.
        if (result.guideAddresses.contains(address))
            return;
        if (result.guideAddresses.size() < GuideAddressesKept)
            result.guideAddresses.append(address);
        else
            output.refuse(line, QStringLiteral("节目指南地址太多，“%1”未收。").arg(address.left(200)));
    };

    PlaylistLineReader lines(input, LineLimit);
    std::optional<M3uParser> m3u;
    std::optional<TxtPlaylistParser> txt;
    PlaylistLineReader::Line line;
    qint64 reported = 0;
    int undecided = 0;
    while (lines.next(line)) {
        if (line.tooLong) {
            output.refuse(line.number, QStringLiteral("这一行超过 %1 KiB，已跳过。").arg(LineLimit / 1024));
            continue;
        }
        if (result.format == Format::Unknown) {
            const Verdict verdict = judge(line.text);
            // More than 1000 blank or comment lines before any verdict give up on the input.
            if (verdict == Verdict::NotPlaylist || (verdict == Verdict::Undecided && ++undecided > 1000)) {
                result.error = QStringLiteral("这不是播放列表（既不是 M3U，也不是“名称,地址”的 TXT 形式）。");
                return result;
            }
            if (verdict == Verdict::M3u) {
                result.format = Format::M3u;
                m3u.emplace(output);
            } else if (verdict == Verdict::Txt) {
                result.format = Format::Txt;
                txt.emplace(output);
            } else {
                // Lines before the verdict reach neither parser.
                continue;
            }
        }
        // The line that decided the format goes to the parser too, so the header or first channel
        // line is not lost.
        if (m3u)
            m3u->line(line.text, line.number);
        else
            txt->line(line.text, line.number);
        // Progress is reported only when the byte count moved, that is after a new chunk; lines
        // served from the same chunk do not call the sink again.
        if (sink.progress && lines.consumed() != reported) {
            reported = lines.consumed();
            if (!sink.progress(reported)) {
                result.error = QStringLiteral("已取消。");
                return result;
            }
        }
    }
    // finish() hands out what a parser still holds, such as TxtPlaylistParser's last group.
    if (m3u)
        m3u->finish();
    if (txt)
        txt->finish();
    // All-ASCII input never picks an encoding and is reported as UTF-8, which it is valid as.
    result.encoding = lines.encoding().isEmpty() ? QStringLiteral("UTF-8") : lines.encoding();
    // A read error makes the result fail, though channels already given to the sink stay given.
    if (!lines.error().isEmpty()) {
        result.error = lines.error();
        return result;
    }
    // No lines at all, or only blank lines and comments.
    if (result.format == Format::Unknown) {
        result.error = QStringLiteral("播放列表是空的。");
        return result;
    }
    result.ok = true;
    return result;
}
