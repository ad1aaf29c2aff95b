/*
 * Checks that CatchupAddress turns a catch-up setting, a live stream address and a programme's
 * start, stop and current time into the replay address each style expects. It also checks that it
 * refuses, with a readable reason, when the setting, the programme's age or the built address is
 * not acceptable. One fixed programme and clock are used throughout, so every expected address can
 * be worked out by hand. The styles rows vary the time zone, while the refusal rows all use
 * Asia/Shanghai and move the start instead. For every accepted refusal row, the same settings must
 * also pass the builder's separate refusal check.
 */
#include "listings/playlists/CatchupAddress.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
// A programme from 20:00 to 20:45 in Beijing on 5 March 2024 (12:00 to 12:45 UTC), replayed at 22:00.
constexpr qint64 Start = 1709640000;
// 45 minutes, so {duration} is 2700 seconds and 45 minutes in the "xc" path.
constexpr qint64 Stop = Start + 45 * 60;
// Two hours after the start: {lutc}, ${now} and ${timestamp} give 1709647200, and {offset} gives
// 7200.
constexpr qint64 Now = Start + 2 * 3600;
// Seconds in a day, used to place starts at the edge of the catch-up window.
constexpr qint64 Day = 86400;

// Days left at 0 mean the builder's default window, which the refusal rows show to be seven days.
CatchupSettings catchup(const QString &style, const QString &source = {}, int days = 0)
{
    return CatchupSettings{style, source, days};
}
} // namespace

// Lets CatchupSettings be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(CatchupSettings)

// Replay addresses in each style players document, for a fixed programme in fixed zones.
class TestCatchupAddress : public QObject
{
    Q_OBJECT
private slots:
    void styles_data();
    void styles();
    void refusals_data();
    void refusals();
};

void TestCatchupAddress::styles_data()
{
    QTest::addColumn<CatchupSettings>("settings");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("expected");
    // The live stream address; the "default" style ignores it because its source is a whole
    // address.
    const QString live = u"http://h/live/1.m3u8"_s;
    // Start and end in the zone's local time, so Beijing (UTC+8) gives 20:00 where UTC gives
    // 12:00.
    const QString playseek = u"?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}"_s;

    QTest::newRow("default, playseek, Beijing time")
        << catchup(u"default"_s, u"http://h/tv/1.m3u8"_s + playseek) << live << u"Asia/Shanghai"_s
        << u"http://h/tv/1.m3u8?playseek=20240305200000-20240305204500"_s;
    QTest::newRow("default, playseek, UTC")
        << catchup(u"default"_s, u"http://h/tv/1.m3u8"_s + playseek) << live << u"UTC"_s
        << u"http://h/tv/1.m3u8?playseek=20240305120000-20240305124500"_s;
    // A "|UTC" or ":utc" suffix asks for UTC whatever zone the builder was given.
    QTest::newRow("(b)/(e) asked in UTC")
        << catchup(u"default"_s, u"rtsp://h/1?s=${(b)yyyyMMddHHmmss|UTC}&e=${(e)yyyyMMddHHmmss:utc}"_s) << live
        << u"Asia/Shanghai"_s << u"rtsp://h/1?s=20240305120000&e=20240305124500"_s;
    // yyMd has no padding, so 2024-03-05 gives "24", "3", "5", that is "2435". The space in the
    // date is percent-encoded as %20.
    QTest::newRow("(b) other patterns")
        << catchup(u"default"_s, u"http://h/r?from=${(b)yyyy-MM-dd HH:mm:ss}&d=${(b)yyMd}&t=${(b)timestamp}-${(e)timestamp}"_s)
        << live << u"Asia/Shanghai"_s << u"http://h/r?from=2024-03-05%2020:00:00&d=2435&t=1709640000-1709642700"_s;
    QTest::newRow("Unix seconds: start, end, now")
        << catchup(u"default"_s, u"http://h/c?a={utc}&b={utcend}&c=${start}&d=${end}&e={lutc}&f=${timestamp}&g=${now}&h={start}&i={end}"_s)
        << live << u"Asia/Shanghai"_s
        << u"http://h/c?a=1709640000&b=1709642700&c=1709640000&d=1709642700&e=1709647200&f=1709647200&g=1709647200&h=1709640000&i=1709642700"_s;
    // {utc:…} formats are always in UTC: {lutc} is 14:00 UTC, not 22:00 in Beijing.
    QTest::newRow("{utc:…} formats in UTC")
        << catchup(u"default"_s, u"http://h/c?playseek={utc:YmdHMS}-{utcend:YmdHMS}&at={lutc:Y-m-d H:M}"_s) << live
        << u"Asia/Shanghai"_s << u"http://h/c?playseek=20240305120000-20240305124500&at=2024-03-05%2014:00"_s;
    // The number after the colon divides: 2700/60 = 45 and an offset of 7200/60 = 120.
    QTest::newRow("duration and offset, divided")
        << catchup(u"default"_s, u"http://h/c?d={duration}&dm={duration:60}&o={offset}&om={offset:60}"_s) << live
        << u"Asia/Shanghai"_s << u"http://h/c?d=2700&dm=45&o=7200&om=120"_s;
    QTest::newRow("{Y}{m}{d}{H}{M}{S} in Beijing time")
        << catchup(u"default"_s, u"http://h/c?cutv={Y}-{m}-{d}T{H}:{M}:{S}"_s) << live << u"Asia/Shanghai"_s
        << u"http://h/c?cutv=2024-03-05T20:00:00"_s;
    QTest::newRow("{Y}{m}{d}{H}{M}{S} in UTC")
        << catchup(u"default"_s, u"http://h/c?cutv={Y}-{m}-{d}T{H}:{M}:{S}"_s) << live << u"UTC"_s
        << u"http://h/c?cutv=2024-03-05T12:00:00"_s;
    // In the "append" style the source is added to the live address.
    QTest::newRow("append, playseek") << catchup(u"append"_s, playseek) << live << u"Asia/Shanghai"_s
                                      << u"http://h/live/1.m3u8?playseek=20240305200000-20240305204500"_s;
    // A "?" at the start of the source becomes "&" when the live address already has a query.
    QTest::newRow("append after a query") << catchup(u"append"_s, playseek) << u"http://h/live/1.m3u8?token=abc"_s
                                          << u"Asia/Shanghai"_s
                                          << u"http://h/live/1.m3u8?token=abc&playseek=20240305200000-20240305204500"_s;
    // A leading "&" becomes "?" when the live address has none.
    QTest::newRow("append &… without a query") << catchup(u"append"_s, u"&cutv={Y}-{m}-{d}T{H}:{M}:{S}"_s) << live
                                                << u"UTC"_s << u"http://h/live/1.m3u8?cutv=2024-03-05T12:00:00"_s;
    // Placeholders already in the live address are filled as well as the appended ones.
    QTest::newRow("append, a placeholder in the live address")
        << catchup(u"append"_s, u"&start={utc}"_s) << u"http://h/live/1.ts?now={lutc}"_s << u"UTC"_s
        << u"http://h/live/1.ts?now=1709647200&start=1709640000"_s;
    // "shift" appends utc (the start) and lutc (now) as query items, with no source needed.
    QTest::newRow("shift") << catchup(u"shift"_s) << u"http://h/live/1.ts"_s << u"Asia/Shanghai"_s
                           << u"http://h/live/1.ts?utc=1709640000&lutc=1709647200"_s;
    QTest::newRow("timeshift, after a query") << catchup(u"timeshift"_s) << u"http://h/live/1.ts?k=v"_s << u"UTC"_s
                                              << u"http://h/live/1.ts?k=v&utc=1709640000&lutc=1709647200"_s;
    // The HLS file name gets "-<start>-<duration>" inserted before .m3u8, and the query is kept.
    QTest::newRow("flussonic, HLS") << catchup(u"flussonic"_s) << u"http://fl.tv:8888/325/mono.m3u8?token=secret"_s
                                    << u"Asia/Shanghai"_s << u"http://fl.tv:8888/325/mono-1709640000-2700.m3u8?token=secret"_s;
    QTest::newRow("fs, HLS index") << catchup(u"fs"_s) << u"http://fl.tv/ch/325/index.m3u8"_s << u"UTC"_s
                                   << u"http://fl.tv/ch/325/index-1709640000-2700.m3u8"_s;
    // An "mpegts" path becomes timeshift_abs-<start>.ts, keeping the query.
    QTest::newRow("flussonic, MPEG-TS") << catchup(u"flussonic"_s) << u"http://fl.tv:8888/325/mpegts?token=secret"_s
                                        << u"UTC"_s << u"http://fl.tv:8888/325/timeshift_abs-1709640000.ts?token=secret"_s;
    // The "-ts" and "-hls" variants pick the output form whatever form the live address has.
    QTest::newRow("flussonic-ts from an HLS address") << catchup(u"flussonic-ts"_s) << u"https://fl.tv/325/index.m3u8"_s
                                                      << u"UTC"_s << u"https://fl.tv/325/timeshift_abs-1709640000.ts"_s;
    QTest::newRow("flussonic-hls from an MPEG-TS address")
        << catchup(u"flussonic-hls"_s) << u"http://fl.tv/325/mpegts?token=secret"_s << u"UTC"_s
        << u"http://fl.tv/325/index-1709640000-2700.m3u8?token=secret"_s;
    // The live path user/pass/id becomes timeshift/user/pass/<minutes>/<local start as
    // yyyy-MM-dd:HH-mm>/id, with the extension kept.
    QTest::newRow("xc, Beijing time") << catchup(u"xc"_s) << u"http://xc.tv:8080/live/user/pass/1477.ts"_s
                                      << u"Asia/Shanghai"_s << u"http://xc.tv:8080/timeshift/user/pass/45/2024-03-05:20-00/1477.ts"_s;
    // Without /live the path is still taken as user/pass/id, and .ts is added when there is no
    // extension.
    QTest::newRow("xc, UTC, no /live and no extension")
        << catchup(u"xc"_s) << u"http://xc.tv:8080/user/pass/1477"_s << u"UTC"_s
        << u"http://xc.tv:8080/timeshift/user/pass/45/2024-03-05:12-00/1477.ts"_s;
    QTest::newRow("xc, HLS") << catchup(u"xc"_s) << u"http://xc.tv/live/user/pass/1477.m3u8"_s << u"UTC"_s
                             << u"http://xc.tv/timeshift/user/pass/45/2024-03-05:12-00/1477.m3u8"_s;
}

void TestCatchupAddress::styles()
{
    QFETCH(CatchupSettings, settings);
    QFETCH(QString, stream);
    QFETCH(QString, zone);
    QFETCH(QString, expected);
    // A zone missing from the system's database would fail here rather than give a misleading
    // address.
    const QTimeZone timeZone(zone.toLatin1());
    QVERIFY(timeZone.isValid());
    // build() takes the programme's start and stop and the current time, all in Unix seconds.
    const CatchupAddress::Result result = CatchupAddress(timeZone).build(settings, stream, Start, Stop, Now);
    // A refusal prints its reason as the failure message.
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.address, expected);
}

void TestCatchupAddress::refusals_data()
{
    QTest::addColumn<CatchupSettings>("settings");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<qint64>("start");
    // The empty string is contained in any error, so accepted rows pass the contains check too.
    QTest::addColumn<QString>("error"); // part of it; empty: built
    const QString live = u"http://h/live/1.m3u8"_s;
    // A three-day window; shift takes no source, so only the time checks can refuse it.
    const CatchupSettings shift3 = catchup(u"shift"_s, {}, 3);
    const CatchupSettings shift = catchup(u"shift"_s);

    QTest::newRow("no catch-up") << CatchupSettings{} << live << Start << u"不能回看"_s;
    // A start after now is refused as not begun.
    QTest::newRow("not begun") << shift3 << live << Now + 60 << u"还没有开始"_s;
    // A programme that started a minute ago is still on air and may be replayed.
    QTest::newRow("on air now") << shift3 << live << Now - 60 << QString();
    // Exactly three days before now is still inside the window; one second more is outside.
    QTest::newRow("at the last of its days") << shift3 << live << Now - 3 * Day << QString();
    QTest::newRow("a second too old") << shift3 << live << Now - 3 * Day - 1 << u"超出回看期限（3 天）"_s;
    // With days 0 the window is seven days: six days back builds, and eight is refused with "7" in
    // the message.
    QTest::newRow("days not given: a week") << shift << live << Now - 6 * Day << QString();
    QTest::newRow("days not given, too old") << shift << live << Now - 8 * Day << u"（7 天）"_s;
    // The "default" style with no source has nothing to build from.
    QTest::newRow("no template") << catchup(u"default"_s) << live << Start << u"没有回看模板"_s;
    // The unknown or malformed placeholder is quoted in the error, so the user can find it.
    QTest::newRow("an unknown placeholder")
        << catchup(u"default"_s, u"http://h/c?id={catchup-id}"_s) << live << Start << u"{catchup-id}"_s;
    QTest::newRow("an unclosed placeholder") << catchup(u"append"_s, u"?t={utc"_s) << live << Start << u"{utc"_s;
    QTest::newRow("a zero divisor") << catchup(u"default"_s, u"http://h/c?d={duration:0}"_s) << live << Start
                                    << u"{duration:0}"_s;
    QTest::newRow("an empty (b)") << catchup(u"default"_s, u"http://h/c?d=${(b)}"_s) << live << Start << u"${(b)}"_s;
    // The built address, not the template, is checked: it needs a scheme of a streaming protocol.
    QTest::newRow("builds no scheme") << catchup(u"default"_s, u"/replay?t={utc}"_s) << live << Start << u"没有协议名"_s;
    QTest::newRow("builds a local file") << catchup(u"default"_s, u"file:///tmp/{utc}.ts"_s) << live << Start << u"file:"_s;
    QTest::newRow("builds another scheme") << catchup(u"default"_s, u"ftp://h/{utc}.ts"_s) << live << Start
                                           << u"不是流媒体协议"_s;
    // An address in the program's own scheme is refused.
    QTest::newRow("builds the program's own address")
        << catchup(u"default"_s, u"orvinta:channel?id={utc}"_s) << live << Start << u"本程序"_s;
    QTest::newRow("an unknown style") << catchup(u"vod"_s, u"http://h/{utc}"_s) << live << Start << u"“vod”不认识"_s;
    // Style-specific layouts refuse a live address that lacks the path shape they rewrite.
    QTest::newRow("xc on another address") << catchup(u"xc"_s) << live << Start << u"Xtream Codes"_s;
    QTest::newRow("flussonic on another address") << catchup(u"flussonic"_s) << u"http://h/live"_s << Start
                                                  << u"Flussonic"_s;
}

void TestCatchupAddress::refusals()
{
    QFETCH(CatchupSettings, settings);
    QFETCH(QString, stream);
    QFETCH(qint64, start);
    QFETCH(QString, error);
    // The zone is fixed here; the rows move the start instead.
    const CatchupAddress builder(QTimeZone("Asia/Shanghai"));
    // Every programme lasts half an hour, so only its start matters to the time checks.
    const CatchupAddress::Result result = builder.build(settings, stream, start, start + 1800, Now);
    // Success and an empty address must go together with the expected outcome, both ways.
    QCOMPARE(result.ok(), error.isEmpty());
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
    QCOMPARE(result.address.isEmpty(), !error.isEmpty());
    // The check pages make before offering a replay agrees with the builder on time.
    if (error.isEmpty())
        QVERIFY(builder.refusal(settings, start, Now).isEmpty());
}

// Runs without a GUI application; the builder needs no widgets.
QTEST_GUILESS_MAIN(TestCatchupAddress)
#include "tst_catchup_address.moc"
