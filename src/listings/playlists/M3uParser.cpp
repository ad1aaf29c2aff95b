/*
 * Reads M3U playlist text one line at a time through line() and reports channels, guide addresses
 * and refusals to m_output. State carries from line to line. m_entry is the #EXTINF channel
 * waiting for its address. m_options holds the headers gathered from #EXTINF, #EXTVLCOPT and
 * #EXTHTTP, which the next address line uses up. m_defaultCatchup holds the replay settings of
 * #EXTM3U. Any line not starting with "#" is an address that completes the waiting entry. An
 * #EXTINF left without an address is refused when the next #EXTINF arrives or in finish(), which
 * must follow the last line.
 */
#include "listings/playlists/M3uParser.h"

#include "listings/playlists/StreamAddress.h"
#include "listings/playlists/StreamLine.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An #EXTM3U or #EXTINF line after its tag: key=value attributes (quoted with " or ', or bare),
// and for #EXTINF a duration first and the name after the first comma outside quotes.
struct Attributes
{
    // The first occurrence of a key wins; later repeats are ignored.
    QHash<QString, QString> values; // keys lower-case
    QString name;

    // Returns the first non-empty value in the order the aliases are given, so an empty earlier
    // alias falls through to the next.
    QString value(std::initializer_list<const char16_t *> keys) const
    {
        for (const char16_t *key : keys)
            if (auto it = values.constFind(QString::fromUtf16(key)); it != values.cend() && !it->isEmpty())
                return *it;
        return {};
    }
};

bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }

Attributes parseAttributes(QStringView text, bool hasDuration)
{
    Attributes out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Skips the duration token, such as "-1", which is not kept.
    if (hasDuration)
        while (i < n && !isSpace(text[i]) && text[i] != u',')
            ++i;
    for (;;) {
        while (i < n && isSpace(text[i]))
            ++i;
        if (i >= n)
            break;
        // For #EXTINF, the first comma outside quotes starts the name, so commas inside the name
        // stay. In a header, commas only separate.
        if (text[i] == u',') {
            if (hasDuration) {
                out.name = text.mid(i + 1).trimmed().toString();
                break;
            }
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && !isSpace(text[i]) && text[i] != u',')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).toString().toLower();
        // A word without "=" is dropped; i is already past it, so the loop still advances.
        if (i >= n || text[i] != u'=')
            continue; // a bare word: nothing to keep
        ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i];
            // Example: `-1 tvg-id="a b" group-title=News,One` gives tvg-id "a b", group-title
            // "News" and the name "One".
            const qsizetype close = text.indexOf(quote, i + 1);
            if (close >= 0) {
                value = text.mid(i + 1, close - i - 1).toString();
                i = close + 1;
            } else { // unclosed: up to the next space or comma, the quote dropped
                const qsizetype start = ++i;
                while (i < n && !isSpace(text[i]) && text[i] != u',')
                    ++i;
                value = text.mid(start, i - start).toString();
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isSpace(text[i]) && text[i] != u',')
                ++i;
            value = text.mid(start, i - start).toString();
        }
        if (!out.values.contains(key))
            out.values.insert(key, value.trimmed());
    }
    return out;
}

int parseDays(const QString &text)
{
    bool ok = false;
    // Fractions are truncated ("2.5" gives 2). Non-numbers, zero or less, and values of 100000 or
    // more give 0, meaning "not given", which also keeps int(days) in range.
    const double days = text.toDouble(&ok); // "7", also "7.0"
    return ok && days > 0 && days < 100000 ? int(days) : 0;
}

CatchupSettings catchupOf(const Attributes &a, const CatchupSettings &defaults)
{
    CatchupSettings c = defaults;
    // The style is lower-cased here, as the exact comparisons in CatchupAddress need.
    if (const QString style = a.value({u"catchup", u"catchup-type"}).toLower(); !style.isEmpty())
        c.style = style;
    if (const QString source = a.value({u"catchup-source"}); !source.isEmpty())
        c.source = source;
    if (const int days = parseDays(a.value({u"catchup-days", u"tvg-rec"})))
        c.days = days;
    // The older form: timeshift="3" alone means shift-style replay over 3 days.
    if (const int days = parseDays(a.value({u"timeshift"}))) {
        // timeshift only fills what the other attributes left empty.
        if (c.style.isEmpty())
            c.style = QStringLiteral("shift");
        if (c.days == 0)
            c.days = days;
    }
    return c;
}

QString simplified(const QString &text)
{
    // Tabs and stray control characters are no part of a name.
    QString out = text;
    // Control characters become spaces first, so simplified() then collapses them with the other
    // whitespace.
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return out.simplified();
}

bool startsWithTag(QStringView line, QStringView tag)
{
    return line.startsWith(tag, Qt::CaseInsensitive);
}

} // namespace

void M3uParser::line(const QString &raw, qint64 number)
{
    const QStringView text = QStringView(raw).trimmed();
    if (text.isEmpty())
        return;
    // A line not starting with "#" is an address, whether or not an #EXTINF came before it.
    if (text.front() != u'#') {
        address(text, number);
        return;
    }
    if (startsWithTag(text, u"#EXTM3U")) {
        header(text.mid(7), number);
    } else if (startsWithTag(text, u"#EXTINF:")) {
        // A waiting entry that never got its address line is refused before the new one replaces
        // it.
        if (m_entry)
            m_output.refuse(m_entry->line, QStringLiteral("条目“%1”没有地址。").arg(m_entry->name));
        const Attributes a = parseAttributes(text.mid(8), true);
        PlaylistChannel channel;
        channel.line = number;
        channel.tvgId = a.value({u"tvg-id"});
        channel.tvgName = simplified(a.value({u"tvg-name"}));
        channel.name = simplified(a.name);
        channel.logo = a.value({u"tvg-logo", u"logo"});
        channel.group = simplified(a.value({u"group-title"}));
        channel.chno = a.value({u"tvg-chno", u"channel-number"});
        // Only "true", in any case, marks a radio channel.
        channel.radio = a.value({u"radio"}).compare(u"true", Qt::CaseInsensitive) == 0;
        // Starts from the playlist defaults read so far, then lets this entry's own attributes
        // override them.
        channel.catchup = catchupOf(a, m_defaultCatchup);
        // Headers named on #EXTINF go into m_options, to be applied to the next address.
        if (const QString agent = a.value({u"http-user-agent", u"user-agent"}); !agent.isEmpty())
            m_options.userAgent = agent;
        if (const QString referrer = a.value({u"http-referrer", u"http-referer", u"referrer", u"referer"});
            !referrer.isEmpty())
            m_options.referrer = referrer;
        m_entry = std::move(channel);
    } else if (startsWithTag(text, u"#EXTGRP:")) {
        // #EXTGRP only fills in a group that group-title left empty, and it is ignored when no
        // entry is waiting.
        if (m_entry && m_entry->group.isEmpty())
            m_entry->group = simplified(text.mid(8).toString());
    } else if (startsWithTag(text, u"#EXTVLCOPT:")) {
        const QStringView option = text.mid(11).trimmed();
        const qsizetype equals = option.indexOf(u'=');
        // equals > 0 requires a non-empty key.
        if (equals > 0) {
            const QString key = option.left(equals).trimmed().toString().toLower();
            const QString value = option.mid(equals + 1).trimmed().toString();
            if (key == u"http-user-agent")
                m_options.userAgent = value;
            else if (key == u"http-referrer" || key == u"http-referer")
                m_options.referrer = value;
        }
    } else if (startsWithTag(text, u"#EXTHTTP:")) {
        // A JSON object of headers, as some players write them.
        const QJsonObject headers = QJsonDocument::fromJson(text.mid(9).toUtf8()).object();
        // Text that is not a JSON object gives an empty object, and the loop does nothing; a value
        // that is not a string reads as empty.
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            const QString value = it.value().toString();
            const QString lower = it.key().toLower();
            if (lower == u"user-agent")
                m_options.userAgent = value;
            else if (lower == u"referer" || lower == u"referrer")
                m_options.referrer = value;
            else if (!value.isEmpty() && !m_options.overLimits()) // past them the entry is refused anyway
                m_options.others.append({it.key(), value});
        }
    }
    // #KODIPROP and other comments: nothing for us.
}

void M3uParser::header(QStringView text, qint64 number)
{
    const Attributes a = parseAttributes(text, false);
    // Each of the three keys may list several addresses separated by commas, and each is judged on
    // its own.
    for (const char16_t *key : {u"x-tvg-url", u"url-tvg", u"tvg-url"}) {
        for (QStringView part : QStringView(a.values.value(QString::fromUtf16(key))).split(u',', Qt::SkipEmptyParts)) {
            const QString address = part.trimmed().toString();
            if (address.isEmpty())
                continue;
            const QString scheme = StreamAddress::scheme(address).toString().toLower();
            // Offered as guide sources, which are read from the web: nothing local or stranger.
            if ((scheme == u"http" || scheme == u"https") && StreamAddress::isStream(address))
                m_output.guideAddress(number, address);
            else
                m_output.refuse(number, QStringLiteral("节目指南地址“%1”不是 http 或 https 地址。").arg(address.left(200)));
        }
    }
    // Catchup attributes on the header become the defaults only for entries read after it.
    m_defaultCatchup = catchupOf(a, m_defaultCatchup);
}

void M3uParser::address(QStringView text, qint64 number)
{
    StreamLine::Parsed parsed = StreamLine::parse(text, m_options);
    // Options are used up by this one address, so they never leak onto the next channel.
    m_options = {};
    PlaylistChannel channel = m_entry ? std::move(*m_entry) : PlaylistChannel{};
    m_entry.reset();
    // A line still 0 means no #EXTINF came first, so the channel takes this line's number and the
    // playlist's default catchup.
    if (channel.line == 0) {
        channel.line = number;
        channel.catchup = m_defaultCatchup;
    }
    // A refused address drops the waiting entry too, since it was already taken out of m_entry.
    if (!parsed.refusal.isEmpty()) {
        const QString who = channel.name.isEmpty() ? QString() : QStringLiteral("“%1”：").arg(channel.name);
        m_output.refuse(number, who + parsed.refusal);
        return;
    }
    // The name falls back from tvg-name to tvg-id and then to the address itself, so a channel is
    // never nameless.
    if (channel.name.isEmpty())
        channel.name = !channel.tvgName.isEmpty() ? channel.tvgName
                     : !channel.tvgId.isEmpty()   ? channel.tvgId
                                                  : parsed.stream.address;
    channel.streams.append(std::move(parsed.stream));
    m_output.channel(std::move(channel));
}

void M3uParser::finish()
{
    // An entry still waiting at the end never had an address line.
    if (m_entry)
        m_output.refuse(m_entry->line, QStringLiteral("条目“%1”没有地址。").arg(m_entry->name));
    m_entry.reset();
}
