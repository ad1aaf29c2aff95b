/*
 * Turns a channel's catchup settings and stream address into the address that replays one
 * programme. build first checks timing through refusal, then picks a template by style, either the
 * playlist's own or one derived from the stream address. It fills the template with
 * CatchupTemplate in the configured zone and finally checks the result with
 * StreamAddress::refusal. Each failure ends the work with a one-sentence reason in Result.error,
 * and the address is set only when every step passed.
 */
#include "listings/playlists/CatchupAddress.h"

#include "listings/playlists/CatchupTemplate.h"
#include "listings/playlists/StreamAddress.h"

#include <QRegularExpression>

namespace {

// Joins a query-like tail to an address: "?x" after an address that already has a query is "&x",
// and "&x" after one without is "?x".
QString appended(const QString &address, const QString &tail)
{
    const bool hasQuery = address.contains(u'?');
    if (tail.startsWith(u'?') && hasQuery)
        return address + u'&' + tail.mid(1);
    if (tail.startsWith(u'&') && !hasQuery)
        return address + u'?' + tail.mid(1);
    return address + tail;
}

QString flussonicTemplate(const QString &address, const QString &style, QString *error)
{
    // scheme://host/STREAM/NAME.m3u8?query or scheme://host/STREAM/mpegts?query
    static const QRegularExpression form(QStringLiteral(
        R"(^([a-z][a-z0-9+.-]*://[^/?#]+/.+)/([^/?#]+)\.m3u8(\?[^#]*)?$|^([a-z][a-z0-9+.-]*://[^/?#]+/.+)/(mpegts|[^/?#]+\.ts)(\?[^#]*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    // The first alternative (…/NAME.m3u8) fills groups 1 to 3, the second (…/mpegts or …/NAME.ts)
    // groups 4 to 6.
    const QRegularExpressionMatch m = form.match(address);
    if (!m.hasMatch()) {
        *error = QStringLiteral("频道地址不是 Flussonic 的形式（…/名称.m3u8 或 …/mpegts），无法生成回看地址。");
        return {};
    }
    // Group 1 is non-empty only when the HLS form matched.
    const bool hls = m.capturedLength(1) > 0;
    const QString base = hls ? m.captured(1) : m.captured(4);
    const QString query = hls ? m.captured(3) : m.captured(6);
    // "flussonic-ts" forces ts and "flussonic-hls" forces HLS; "flussonic" and "fs" follow the
    // form of the channel's own address.
    const bool wantTs = style == u"flussonic-ts" || (style != u"flussonic-hls" && !hls);
    if (wantTs)
        return base + QStringLiteral("/timeshift_abs-{utc}.ts") + query;
    const QString name = hls ? m.captured(2) : QStringLiteral("index");
    return base + u'/' + name + QStringLiteral("-{utc}-{duration}.m3u8") + query;
}

QString xtreamTemplate(const QString &address, QString *error)
{
    // scheme://host[:port][/live]/USER/PASS/ID[.ts|.m3u8]
    static const QRegularExpression form(
        QStringLiteral(R"(^([a-z][a-z0-9+.-]*://[^/?#]+)(?:/live)?/([^/?#]+)/([^/?#]+)/(\d+)(?:\.(ts|m3u8))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(address);
    if (!m.hasMatch()) {
        *error = QStringLiteral("频道地址不是 Xtream Codes 的形式（…/live/用户/密码/编号.ts），无法生成回看地址。");
        return {};
    }
    // Without an extension the replay is asked for as ts.
    const QString extension = m.capturedLength(5) > 0 ? m.captured(5) : QStringLiteral("ts");
    return m.captured(1) + QStringLiteral("/timeshift/") + m.captured(2) + u'/' + m.captured(3)
        + QStringLiteral("/{duration:60}/{Y}-{m}-{d}:{H}-{M}/") + m.captured(4) + u'.' + extension;
}

} // namespace

QString CatchupAddress::refusal(const CatchupSettings &catchup, qint64 start, qint64 now) const
{
    if (!catchup.isEnabled())
        return QStringLiteral("这个频道不能回看。");
    // A programme starting at this very second or later is refused.
    if (start >= now)
        return QStringLiteral("节目还没有开始，不能回看。");
    // Zero or negative days fall back to DefaultDays. With days 3 and now 1,000,000, the earliest
    // start allowed is 1,000,000 - 259,200 = 740,800.
    const int days = catchup.days > 0 ? catchup.days : DefaultDays;
    if (start < now - qint64(days) * 86400)
        return QStringLiteral("节目已超出回看期限（%1 天）。").arg(days);
    return {};
}

CatchupAddress::Result CatchupAddress::build(const CatchupSettings &catchup, const QString &streamAddress,
                                             qint64 start, qint64 stop, qint64 now) const
{
    Result result;
    if (QString why = refusal(catchup, start, now); !why.isEmpty()) {
        result.error = std::move(why);
        return result;
    }
    // Without a positive length, placeholders such as {duration} would come out zero or negative.
    if (stop <= start) {
        result.error = QStringLiteral("节目没有结束时间，不能回看。");
        return result;
    }
    const QString style = catchup.style;
    QString text;
    QString error;
    // Styles are compared exactly, so they must arrive lower-case, as catchupOf in the M3U parser
    // makes them.
    if (style == u"default" || style == u"append") {
        if (catchup.source.isEmpty())
            error = QStringLiteral("频道没有回看模板（catchup-source）。");
        else
            text = style == u"default" ? catchup.source : appended(streamAddress, catchup.source);
    } else if (style == u"shift" || style == u"timeshift") {
        text = appended(streamAddress, QStringLiteral("?utc={utc}&lutc={lutc}"));
    } else if (style == u"flussonic" || style == u"flussonic-hls" || style == u"flussonic-ts" || style == u"fs") {
        text = flussonicTemplate(streamAddress, style, &error);
    } else if (style == u"xc") {
        text = xtreamTemplate(streamAddress, &error);
    } else {
        // The echoed style is cut to 64 characters so a long attribute cannot swell the message.
        error = QStringLiteral("回看方式“%1”不认识。").arg(style.left(64));
    }
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    QString unknown;
    // expand returns empty only on an unknown placeholder, which it names in unknown.
    const QString address = CatchupTemplate(m_zone).expand(text, {start, stop, now}, &unknown);
    if (address.isEmpty()) {
        result.error = QStringLiteral("回看模板中的“%1”不认识，无法生成回看地址。").arg(unknown.left(64));
        return result;
    }
    // Even a fully expanded template must pass the same check as a channel's own stream address.
    if (const QString why = StreamAddress::refusal(address); !why.isEmpty()) {
        result.error = QStringLiteral("回看模板生成的地址无效：%1").arg(why);
        return result;
    }
    result.address = address;
    return result;
}
