/*
 * Splits an address line at the first '|', vets the part before it with StreamAddress::refusal,
 * and reads the part after as '&'-separated name=value pairs into headers that start as a copy of
 * those passed in. Known names set the user agent or referrer, player-only options are dropped and
 * any other name is kept; the combined headers are finally checked by StreamHeaders::problem().
 */
#include "listings/playlists/StreamLine.h"

#include "listings/playlists/StreamAddress.h"

#include <QUrl>

namespace {
// Options of the player that wrote the form, not headers: never sent to a server.
bool isPlayerOption(const QString &lowerName)
{
    return lowerName == u"seekable" || lowerName == u"verifypeer" || lowerName.startsWith(u"reconnect")
        || lowerName.startsWith(u"icy");
}

QString decoded(QStringView value)
{
    QByteArray bytes = value.toUtf8();
    // '+' becomes a space before percent-decoding, as in form encoding, so only an encoded "%2B"
    // yields a literal '+'.
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}
} // namespace

StreamLine::Parsed StreamLine::parse(QStringView text, const StreamHeaders &given)
{
    Parsed parsed;
    parsed.stream.headers = given;
    const qsizetype bar = text.indexOf(u'|');
    parsed.stream.address = text.left(bar < 0 ? text.size() : bar).trimmed().toString();
    // A refused address returns at once with the given headers and no header parsing.
    if (QString why = StreamAddress::refusal(parsed.stream.address); !why.isEmpty()) {
        parsed.refusal = std::move(why);
        return parsed;
    }
    StreamHeaders &headers = parsed.stream.headers;
    if (bar >= 0) {
        for (QStringView pair : text.mid(bar + 1).split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            // A pair with no '=' is a name with an empty value.
            QString name = (equals < 0 ? pair : pair.left(equals)).trimmed().toString();
            if (name.startsWith(u'!')) // a header the first player of this form did not know
                name.remove(0, 1);
            const QString value = equals < 0 ? QString() : decoded(pair.mid(equals + 1));
            const QString lower = name.toLower();
            // Names match without regard to case; a later user agent or referrer overwrites an
            // earlier one, while other names are appended, so repeats of those are all kept.
            if (lower == u"user-agent")
                headers.userAgent = value;
            else if (lower == u"referer" || lower == u"referrer")
                headers.referrer = value;
            else if (!isPlayerOption(lower))
                headers.others.append({name, value});
        }
    }
    // Even a usable address is refused when its headers fail the check; the stream is filled in
    // all the same.
    if (const QString why = headers.problem(); !why.isEmpty())
        parsed.refusal = QStringLiteral("地址的请求头有误：%1").arg(why);
    return parsed;
}
