// Guides asked per channel and day (JSON): both answer shapes read into the XMLTV reader's
// records, Beijing time and the midnight wrap, numbers as strings, hostile answers refused or
// bounded and counted; the address template with its names encoded; the kept answers.
#include "listings/reading/JsonGuideReader.h"
#include "listings/updating/JsonGuideCache.h"
#include "listings/updating/JsonGuideImport.h"
#include "listings/updating/JsonGuideSource.h"
#include "listings/updating/ListingsSources.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

namespace {
// The day every read and cache check asks for. An answer with clock times and no date of its own
// is placed on it, and its Beijing midnight is 2026-12-13 16:00 UTC, as beijingDays checks.
const QDate Day(2026, 12, 14);

// A Beijing clock time as UTC, "2026-12-14T11:00Z".
QString utc(qint64 t)
{
    // Only minutes are written, so seconds drop. The row with "08:00:30" expects ...T00:00Z.
    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(u"yyyy-MM-ddTHH:mmZ");
}
// A programme as the table writes it: "start–stop title|desc" in UTC, stop "?" when missing.
QString line(const XmltvProgramme &p)
{
    // The en dash, the "?" for a missing stop and the "|" before a description are spelt out in
    // every expected list below, so a change here must be made in all of them.
    return utc(p.start) + QStringLiteral("–") + (p.stop ? utc(*p.stop) : QStringLiteral("?")) + u' ' + p.title
        + (p.desc.isEmpty() ? QString() : u'|' + p.desc);
}

// Builds one answer of count identical entries in either shape. With clockTimes the entries are
// clock times under epg_data with a date; otherwise they are Unix seconds in a list keyed CCTV1.
QByteArray manyProgrammes(int count, bool clockTimes)
{
    QByteArray out = clockTimes ? "{\"date\":\"2026-12-14\",\"epg_data\":[" : "{\"CCTV1\":[";
    for (int i = 0; i < count; ++i) {
        // The comma goes before every entry but the first, which keeps the array valid JSON.
        if (i)
            out += ',';
        // The title is one letter so that 100000 entries still fit under AnswerLimit, which the
        // caller checks before reading.
        out += clockTimes ? "{\"start\":\"00:00\",\"title\":\"a\"}" : "{\"st\":1765670400,\"title\":\"a\"}";
    }
    return out + "]}";
}
} // namespace

class TestJsonGuide : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an answer, the channel name and day asked, the programmes expected in the
    // formatted form of line(), how many entries are skipped, and a part of the refusal reason.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("programmes"); // empty with an error: refused
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("error");          // a part of the reason, when refused

        // The first shape: clock times in Beijing time on the answer's date.
        QTest::newRow("channel and date, Beijing time")
            << QByteArray(R"({"channel_name":"CCTV1","date":"2026-12-14","epg_data":[)"
                          R"({"start":"19:00","end":"19:30","title":"新闻联播","desc":"每日新闻"},)"
                          R"({"start":"19:30","end":"19:38","title":"天气预报"}]})")
            << "CCTV1" << Day
            << QStringList{"2026-12-14T11:00Z–2026-12-14T11:30Z 新闻联播|每日新闻", "2026-12-14T11:30Z–2026-12-14T11:38Z 天气预报"}
            << 0 << "";
        // Traced on Day, Beijing being UTC+8: 23:30–00:30 gives 15:30Z–16:30Z. For 00:00–00:00 the
        // stop is not after the start, so it moves a day on, giving the whole day from
        // 2026-12-13T16:00Z. "24:00" reads as the next midnight, 16:00Z.
        QTest::newRow("an end at or before its start is the next day's")
            << QByteArray(R"({"channel_name":"CCTV1","date":"2026-12-14","epg_data":[)"
                          R"({"start":"23:30","end":"00:30","title":"午夜剧场"},{"start":"00:00","end":"00:00","title":"全天"},)"
                          R"({"start":"23:00","end":"24:00","title":"到午夜"}]})")
            << "CCTV1" << Day
            << QStringList{"2026-12-14T15:30Z–2026-12-14T16:30Z 午夜剧场", "2026-12-13T16:00Z–2026-12-14T16:00Z 全天",
                           "2026-12-14T15:00Z–2026-12-14T16:00Z 到午夜"}
            << 0 << "";
        // The answer's 2026-12-15 overrides Day. 08:00:30 Beijing is 00:00Z on the 15th, and the
        // missing end leaves no stop.
        QTest::newRow("the answer's date wins, the day asked without one")
            << QByteArray(R"({"date":"2026-12-15","epg_data":[{"start":"08:00:30","title":"早间"}]})") << "CCTV1" << Day
            << QStringList{"2026-12-15T00:00Z–? 早间"} << 0 << "";
        // Without a date, Day is used, and a one-digit hour such as "8:00" is read.
        QTest::newRow("no date in the answer")
            << QByteArray(R"({"channel_name":"CCTV1","epg_data":[{"start":"8:00","end":"9:00","title":"早间"}]})") << "CCTV1" << Day
            << QStringList{"2026-12-14T00:00Z–2026-12-14T01:00Z 早间"} << 0 << "";
        // The second shape: keyed by channel, Unix seconds, numbers as strings too.
        QTest::newRow("keyed by channel, seconds")
            << QByteArray(R"({"CCTV1":[{"st":1765670400,"et":1765674000,"title":"朝闻天下","desc":"新闻"}]})") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–2025-12-14T01:00Z 朝闻天下|新闻"} << 0 << "";
        // Seconds given as strings are read like numbers, and the spaces around " 1765674000 " are
        // trimmed.
        QTest::newRow("seconds as strings")
            << QByteArray(R"({"CCTV1":[{"st":"1765670400","et":" 1765674000 ","title":"朝闻天下"}]})") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–2025-12-14T01:00Z 朝闻天下"} << 0 << "";
        // 1765670400000 is read as the same instant as 1765670400 seconds. The stop's
        // date-and-time text is Beijing time, so 09:30 there is 01:30Z.
        QTest::newRow("milliseconds, and a date with a time")
            << QByteArray(R"({"CCTV1":[{"st":1765670400000,"et":"2025-12-14 09:30","title":"朝闻天下"}]})") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–2025-12-14T01:30Z 朝闻天下"} << 0 << "";
        // The key is matched without regard to case, and the list under CCTV2 hands nothing.
        QTest::newRow("the channel asked among others, in any case")
            << QByteArray(R"({"CCTV2":[{"st":1765670400,"title":"别台"}],"cctv1":[{"st":1765674000,"title":"本台"}]})") << "CCTV1"
            << Day << QStringList{"2025-12-14T01:00Z–? 本台"} << 0 << "";
        // A single list under any other key is taken as the asked channel's list. The non-list
        // "date" member beside it does not stop that.
        QTest::newRow("the only channel, named otherwise")
            << QByteArray(R"({"中央一套":[{"st":1765670400,"title":"本台"}],"date":"2026-12-14"})") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–? 本台"} << 0 << "";
        // The "channel" and "data" pair is a third way to name the list.
        QTest::newRow("the channel and its list")
            << QByteArray(R"({"channel":"CCTV1","data":[{"st":1765670400,"et":1765674000,"title":"朝闻天下"}]})") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–2025-12-14T01:00Z 朝闻天下"} << 0 << "";
        // Titles are handed through exactly as decoded, with no escaping of markup or quotes.
        QTest::newRow("titles are data")
            << QByteArray("{\"CCTV1\":[{\"st\":1765670400,\"title\":\"<script>alert(1)</script> & \\\"引号\\\"\"}]}") << "CCTV1" << Day
            << QStringList{"2025-12-14T00:00Z–? <script>alert(1)</script> & \"引号\""} << 0 << "";
        // Brackets inside a string do not count toward the depth limit that refuses the rows
        // below.
        QTest::newRow("brackets within a string are no nesting")
            << QByteArray("{\"CCTV1\":[{\"st\":1765670400,\"title\":\"[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{{{\\\"]\"}]}") << "CCTV1"
            << Day << QStringList{"2025-12-14T00:00Z–? [[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{{{\"]"} << 0 << "";
        // An empty list is accepted with zero programmes. It is not an error.
        QTest::newRow("an empty day") << QByteArray(R"({"channel_name":"CCTV1","date":"2026-12-14","epg_data":[]})") << "CCTV1"
                                      << Day << QStringList{} << 0 << "";

        // Entries of the wrong kind are skipped and counted; the good ones stay.
        QTest::newRow("wrong types")
            << QByteArray(R"({"CCTV1":[5,"x",null,[],{"title":7,"st":1765670400},{"title":"无时间"},)"
                          R"({"title":"布尔","st":true},{"title":"钟点","st":"25:00"},{"title":"负","st":-5},)"
                          R"({"title":"倒","st":1765670400,"et":1765670000},{"title":"","st":1765670400},)"
                          R"({"title":"尾","st":1765670400,"et":{}},{"title":"描述","st":1765670400,"desc":[1]},)"
                          R"({"title":"好","st":1765670400}]})")
            << "CCTV1" << Day << QStringList{"2025-12-14T00:00Z–? 好"} << 13 << "";
        // A description of 70000 characters is over the text limit, so its whole entry is dropped
        // and counted. The next entry is still read.
        QTest::newRow("a text past the limit")
            << QByteArray(R"({"CCTV1":[{"st":1765670400,"title":"长","desc":")" + QByteArray(70000, 'x') + R"("},)"
                          R"({"st":1765674000,"title":"短"}]})")
            << "CCTV1" << Day << QStringList{"2025-12-14T01:00Z–? 短"} << 1 << "";

        // Hostile answers: refused whole, or bounded and counted.
        QTest::newRow("past the size limit") << QByteArray(JsonGuideReader::AnswerLimit + 1, ' ') << "CCTV1" << Day
                                             << QStringList{} << 0 << "超过 4 MB";
        // The object holds seventeen nested arrays, which is already too deep. The refusal is
        // whole, so no programme is handed even though the arrays are balanced.
        QTest::newRow("nested too deep") << QByteArray(R"({"CCTV1":)") + QByteArray(17, '[') + QByteArray(17, ']') + "}"
                                         << "CCTV1" << Day << QStringList{} << 0 << "嵌套";
        // A hundred thousand unclosed brackets must end in a refusal about the nesting, not in a
        // general parse failure.
        QTest::newRow("nested a hundred thousand deep") << QByteArray(100000, '[') << "CCTV1" << Day << QStringList{} << 0 << "嵌套";
        // An HTML error page is refused as not JSON.
        QTest::newRow("not JSON") << QByteArray("<html>503</html>") << "CCTV1" << Day << QStringList{} << 0 << "不是 JSON";
        // epg_data is present but is an object, so the answer is refused rather than read as an
        // empty day.
        QTest::newRow("the list not a list") << QByteArray(R"({"date":"2026-12-14","epg_data":{"start":"19:00"}})") << "CCTV1"
                                             << Day << QStringList{} << 0 << "不是数组";
        // Several channel keys are present and none matches. The reason names the asked channel in
        // quotes, and an empty list under CCTV3 does not count as a match.
        QTest::newRow("another channel only")
            << QByteArray(R"({"CCTV2":[{"st":1765670400,"title":"a"}],"CCTV3":[]})") << "CCTV1" << Day << QStringList{} << 0
            << "没有频道“CCTV1”";
        // An object with no list at all is refused with a format reason.
        QTest::newRow("no list at all") << QByteArray(R"({"code":500,"msg":"error"})") << "CCTV1" << Day << QStringList{} << 0
                                        << "格式";
    }
    // Reads a row's answer for the asked name and day under the id "the-id". Each programme must
    // carry that id, not the name, and the result's counts must agree with what the callback
    // received.
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, name);
        QFETCH(QDate, day);
        QFETCH(QStringList, programmes);
        QFETCH(int, skipped);
        QFETCH(QString, error);
        QStringList read;
        const auto result = JsonGuideReader::read(answer, name, day, QStringLiteral("the-id"), [&](XmltvProgramme &&p) {
            QCOMPARE(p.channel, QStringLiteral("the-id"));
            read << line(p);
        });
        // ok holds exactly when no reason is expected. An empty expected reason is contained in
        // any text, so the contains check passes for accepted rows.
        QCOMPARE(result.ok, error.isEmpty());
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(read, programmes);
        QCOMPARE(result.programmes, int(programmes.size()));
        QCOMPARE(result.skipped, skipped);
    }

    // A day of 100,000 programmes keeps the first 500 and counts the rest, in either shape.
    void aHundredThousandProgrammes_data()
    {
        QTest::addColumn<bool>("clockTimes");
        QTest::newRow("clock times") << true;
        QTest::newRow("seconds") << false;
    }
    // The cap holds per day in both shapes. What is handed, what is counted and what is skipped
    // add up to the 100000 entries.
    void aHundredThousandProgrammes()
    {
        QFETCH(bool, clockTimes);
        const QByteArray answer = manyProgrammes(100000, clockTimes);
        // Keeps the answer under the size limit, so that the cap and not the size refusal is what
        // this checks.
        QVERIFY(answer.size() <= JsonGuideReader::AnswerLimit);
        int handed = 0;
        const auto result = JsonGuideReader::read(answer, QStringLiteral("CCTV1"), Day, QStringLiteral("CCTV1"),
                                                  [&](XmltvProgramme &&) { ++handed; });
        QVERIFY(result.ok);
        QCOMPARE(handed, JsonGuideReader::ProgrammesPerDay);
        QCOMPARE(result.programmes, JsonGuideReader::ProgrammesPerDay);
        QCOMPARE(result.skipped, 100000 - JsonGuideReader::ProgrammesPerDay);
    }

    // beijingTime turns a day and seconds after its Beijing midnight into Unix seconds, and
    // beijingDate maps back. One second before midnight falls on the previous day, and epoch 0,
    // 08:00 in Beijing, is still 1970-01-01.
    void beijingDays()
    {
        // 2026-12-13 16:00 UTC is midnight in Beijing.
        const qint64 midnight = QDateTime(QDate(2026, 12, 13), QTime(16, 0), Qt::UTC).toSecsSinceEpoch();
        QCOMPARE(JsonGuideReader::beijingTime(Day, 0), midnight);
        QCOMPARE(JsonGuideReader::beijingDate(midnight), Day);
        QCOMPARE(JsonGuideReader::beijingDate(midnight - 1), Day.addDays(-1));
        QCOMPARE(JsonGuideReader::beijingDate(0), QDate(1970, 1, 1));
    }

    // {name} is encoded as a query value, never raw; {date} is YYYY-MM-DD.
    void addresses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "CCTV1" << "CCTV1";
        // In a query a raw '+' would be read as a space, so it must come out as %2B.
        QTest::newRow("plus") << "CCTV-5+" << "CCTV-5%2B";
        QTest::newRow("Chinese with a space") << "凤凰卫视 中文台" << "%E5%87%A4%E5%87%B0%E5%8D%AB%E8%A7%86%20%E4%B8%AD%E6%96%87%E5%8F%B0";
        QTest::newRow("ampersand") << "A&B" << "A%26B";
        QTest::newRow("hash") << "#1台" << "%231%E5%8F%B0";
        // Each separator that could end the value or start a new part of the address is encoded.
        QTest::newRow("separators") << "a=b?c/d;e" << "a%3Db%3Fc%2Fd%3Be";
        QTest::newRow("percent") << "100%" << "100%25";
        QTest::newRow("unreserved stay") << "a-b.c_d~e" << "a-b.c_d~e";
    }
    // The name is put in a query and in a path. In both it must arrive percent-encoded, and the
    // host stays the template's. Decoding the query value gives the name back unchanged.
    void addresses()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoded);
        const QString source = QStringLiteral("http://epg.example.cn/epg?ch={name}&date={date}");
        const QUrl url = JsonGuideSource::address(source, name, Day);
        QVERIFY(url.isValid());
        QCOMPARE(url.toString(QUrl::FullyEncoded), QStringLiteral("http://epg.example.cn/epg?ch=%1&date=2026-12-14").arg(encoded));
        QCOMPARE(url.host(), QStringLiteral("epg.example.cn"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("ch"), QUrl::FullyDecoded), name);
        QCOMPARE(query.queryItemValue(QStringLiteral("date")), QStringLiteral("2026-12-14"));
        // In the path as well.
        QCOMPARE(JsonGuideSource::address(QStringLiteral("https://h/epg/{date}/{name}.json"), name, Day).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://h/epg/2026-12-14/%1.json").arg(encoded));
    }

    // A template is kept encoded around its placeholders; one whose placeholder could choose the
    // server is refused.
    void templates_data()
    {
        // typed is what a user enters; kept is the normalised template, or empty when it is
        // refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("query") << " http://host/epg?ch={name}&date={date} " << "http://host/epg?ch={name}&date={date}";
        QTest::newRow("path, no date") << "https://epg.example.cn/api/{name}.json" << "https://epg.example.cn/api/{name}.json";
        // Non-ASCII path text is percent-encoded while the braces of the placeholders stay
        // literal.
        QTest::newRow("Chinese path") << "http://host/节目?ch={name}" << "http://host/%E8%8A%82%E7%9B%AE?ch={name}";
        QTest::newRow("a port") << "http://127.0.0.1:8080/epg?ch={name}&date={date}" << "http://127.0.0.1:8080/epg?ch={name}&date={date}";
        // These rows put a placeholder where it could choose the host, port or user, use a scheme
        // other than http or https, or leave no host. Each normalises to empty.
        QTest::newRow("in the host") << "http://{name}.example.cn/epg" << "";
        QTest::newRow("the port") << "http://host:{name}/epg" << "";
        QTest::newRow("the user") << "http://{name}@host/epg" << "";
        QTest::newRow("the host by the date") << "http://{date}.host/epg?ch={name}" << "";
        QTest::newRow("another scheme") << "ftp://host/epg?ch={name}" << "";
        QTest::newRow("no host") << "http:///epg?ch={name}" << "";
    }
    // isTemplate accepts each kept template and, for refused rows, rejects the empty text.
    void templates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ListingsSources::normalised(typed), kept);
        QCOMPARE(JsonGuideSource::isTemplate(kept), !kept.isEmpty());
    }

    // An http address holding only {date}, and a local path holding {name}, are not templates. A
    // plain address normalises to itself.
    void ordinarySourcesStayOrdinary()
    {
        QVERIFY(!JsonGuideSource::isTemplate(QStringLiteral("http://host/guide.xml?date={date}")));
        QVERIFY(!JsonGuideSource::isTemplate(QStringLiteral("/home/user/{name}.xml")));
        QCOMPARE(ListingsSources::normalised(QStringLiteral("https://epg.example.cn/guide.xml.gz")),
                 QStringLiteral("https://epg.example.cn/guide.xml.gz"));
    }

    // JSONDAYS defaults to 2 when missing, out of range or not a number. 0 is accepted.
    void daysSetting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("days");
        QTest::newRow("missing") << QByteArray() << 2;
        QTest::newRow("set") << QByteArray("JSONDAYS=5") << 5;
        QTest::newRow("none after today") << QByteArray("JSONDAYS=0") << 0;
        QTest::newRow("too many") << QByteArray("JSONDAYS=99") << 2;
        QTest::newRow("not a number") << QByteArray("JSONDAYS=七") << 2;
    }
    // The settings file is written in the same [XMLTV] section with CRLF endings that the updater
    // reads from a program directory.
    void daysSetting()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, days);
        QTemporaryDir dir;
        QFile settings(dir.filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[XMLTV]\r\n" + line + "\r\n");
        settings.close();
        QCOMPARE(ListingsSources(dir.path()).jsonGuideDays(), days);
    }

    // Answers kept: a past day is never asked again, today's after six hours; names and days no
    // longer asked leave the file; the newest answer of a day wins.
    void keptAnswers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("json-test"));
        // Noon in Beijing on Day, the clock for the whole check.
        const qint64 now = JsonGuideReader::beijingTime(Day, 12 * 3600);
        const QByteArray one = R"({"CCTV1":[{"st":1765670400,"title":"一"}]})";
        const QByteArray two = R"({"CCTV1":[{"st":1765670400,"title":"二"}]})";
        {
            JsonGuideCache cache(path);
            QVERIFY(cache.needsAsking(QStringLiteral("CCTV1"), Day, Day, now));
            QVERIFY(cache.add(QStringLiteral("CCTV1"), Day.addDays(-1), now, one));
            QVERIFY(cache.add(QStringLiteral("CCTV1"), Day, now, one));
            // The second answer for CCTV1 on Day replaces the first, so the file keeps 二.
            QVERIFY(cache.add(QStringLiteral("CCTV1"), Day, now, two));
            // 旧台 is left out of the names passed to save, so save drops it and reports that
            // through dropped.
            QVERIFY(cache.add(QStringLiteral("旧台"), Day, now, one));
            // An empty answer is still kept as an entry, so CCTV2 counts as asked today.
            QVERIFY(cache.add(QStringLiteral("CCTV2"), Day, now, {}));
            bool dropped = false;
            // save keeps only the listed names and days from Day-1 to Day+2. It must leave no
            // ".new" file behind.
            QVERIFY(cache.save({QStringLiteral("CCTV1"), QStringLiteral("CCTV2")}, Day.addDays(-1), Day.addDays(2), &dropped));
            QVERIFY(dropped);
            QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
        }
        JsonGuideCache cache(path);
        // A past day is never asked again, even a hundred hours on.
        QVERIFY(!cache.needsAsking(QStringLiteral("CCTV1"), Day.addDays(-1), Day, now + 100 * 3600));
        QVERIFY(!cache.needsAsking(QStringLiteral("CCTV1"), Day, Day, now + 5 * 3600));
        // Today's answer is asked again once six hours have passed: at five hours it is not, at
        // six it is.
        QVERIFY(cache.needsAsking(QStringLiteral("CCTV1"), Day, Day, now + 6 * 3600));
        QVERIFY(!cache.needsAsking(QStringLiteral("CCTV2"), Day, Day, now));
        QVERIFY(cache.needsAsking(QStringLiteral("旧台"), Day, Day, now));
        // A day with no entry must be asked.
        QVERIFY(cache.needsAsking(QStringLiteral("CCTV1"), Day.addDays(1), Day, now));
        QCOMPARE(cache.answers(), 2);
        QStringList entries;
        JsonGuideCache::read(path, [&](const QString &name, QDate day, qint64, const QByteArray &answer) {
            // Splitting on '"', piece 7 of {"CCTV1":[{"st":1765670400,"title":"一"}]} is 一. The
            // empty answer gives an empty piece.
            entries << name + u' ' + day.toString(Qt::ISODate) + u' ' + QString::fromUtf8(answer).section(u'"', 7, 7);
            return true;
        });
        // Entries come back ordered by name, then by day.
        QCOMPARE(entries, (QStringList{"CCTV1 2026-12-13 一", "CCTV1 2026-12-14 二", "CCTV2 2026-12-14 "}));

        // A broken file reads as far as it is whole, and is no cache at all past that.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting the last three bytes damages the final entry, CCTV2's.
        QVERIFY(file.resize(file.size() - 3));
        file.close();
        entries.clear();
        JsonGuideCache::read(path, [&](const QString &name, QDate, qint64, const QByteArray &) {
            entries << name;
            return true;
        });
        // Only the two whole entries before the damage are handed.
        QCOMPARE(entries, (QStringList{"CCTV1", "CCTV1"}));
    }

    // The kept answers read as one guide: a channel for each name with programmes, a programme
    // two days both hold once, the skipped counted.
    void keptAnswersAsRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("json-test"));
        {
            JsonGuideCache cache(path);
            // Day's list ends with a bare 5, the one entry counted as skipped.
            cache.add(QStringLiteral("CCTV1"), Day, 0,
                      R"({"date":"2026-12-14","epg_data":[{"start":"22:00","end":"23:30","title":"晚间"},{"start":"23:30","end":"00:30","title":"午夜"},5]})");
            cache.add(QStringLiteral("CCTV1"), Day.addDays(1), 0,
                      R"({"date":"2026-12-15","epg_data":[{"start":"23:30","end":"00:30","title":"午夜"}]})");
            // This entry is filed under Day-1, but its answer says 2026-12-14 and the answer's
            // date wins. Its 午夜 is therefore the same programme as Day's and is handed once.
            cache.add(QStringLiteral("CCTV1"), Day.addDays(-1), 0,
                      R"({"date":"2026-12-14","epg_data":[{"start":"23:30","end":"00:30","title":"午夜"}]})");
            // An answer with no programmes yields no channel for its name.
            cache.add(QStringLiteral("无节目台"), Day, 0, {});
            cache.add(QStringLiteral("凤凰卫视 中文台"), Day, 0, R"({"凤凰卫视 中文台":[{"st":"1765670400","title":"凤凰早班车"}]})");
            QVERIFY(cache.save({QStringLiteral("CCTV1"), QStringLiteral("无节目台"), QStringLiteral("凤凰卫视 中文台")},
                               Day.addDays(-1), Day.addDays(2)));
        }
        QStringList channels, programmes;
        XmltvReader::Sink sink;
        sink.channel = [&](XmltvChannel &&c) { channels << c.id + u'=' + c.names.join(u'/'); };
        sink.programme = [&](XmltvProgramme &&p) { programmes << p.channel + u' ' + line(p); };
        // readJsonGuide reads the kept file through the same sink shape the XMLTV reader uses.
        const auto result = readJsonGuide(path, sink);
        QVERIFY(result.ok);
        // Each channel's id and its one name are the name asked.
        QCOMPARE(channels, (QStringList{"CCTV1=CCTV1", "凤凰卫视 中文台=凤凰卫视 中文台"}));
        // Yesterday's answer, asked first, already holds the night of the 14th.
        QCOMPARE(programmes, (QStringList{"CCTV1 2026-12-14T15:30Z–2026-12-14T16:30Z 午夜", "CCTV1 2026-12-14T14:00Z–2026-12-14T15:30Z 晚间",
                                           "CCTV1 2026-12-15T15:30Z–2026-12-15T16:30Z 午夜",
                                           "凤凰卫视 中文台 2025-12-14T00:00Z–? 凤凰早班车"}));
        // 午夜 twice, 晚间 and 凤凰早班车 make four; the duplicate 午夜 is not counted as skipped.
        QCOMPARE(result.channels, 2);
        QCOMPARE(result.programmes, 4);
        QCOMPARE(result.skipped, 1);
    }
};

QTEST_GUILESS_MAIN(TestJsonGuide)
#include "tst_json_guide.moc"
