/*
 * Tests for reading XMLTV guides and storing them. parseXmltvTime is checked on time texts, and
 * XmltvReader on encodings, gzip tails, stops and broken input. importListings is checked on
 * moving a guide from a device into a ListingsStore, and the store on its search index. init gives
 * each test function a new store file in one temporary folder, and importFile imports a fixture as
 * a named source at the fixed instant Now. Some tests generate input on the fly to reach sizes no
 * fixture holds, measure peak resident memory, or compare against the XMLTV tool tv_to_text run as
 * a child process.
 */
#include "listings/updating/ListingsImport.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/SearchTokenizer.h"
#include "listings/reading/XmltvReader.h"
#include "listings/reading/XmltvTime.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace {
// ORVINTA_FIXTURES is a string-literal macro joined by the preprocessor; the trailing slash lets
// fixture names be appended directly.
const QString Fixtures = QStringLiteral(ORVINTA_FIXTURES "/xmltv/");
// importFile passes this as the import's current time. oldProgrammesAreDropped passes a later
// instant instead and sees every utc.xml programme go.
constexpr qint64 Now = 1765584000; // 2025-12-13 00:00 UTC: none of the fixtures' programmes is old

// Turns an ISO text ending in Z into seconds since the epoch, so expected values can be written
// readably.
qint64 utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
}

// An input of any size made as it is read: a programme whose title attribute never ends.
class EndlessAttribute : public QIODevice
{
public:
    // The device opens itself read-only, so it can be passed straight to importListings; size is
    // the total byte count it will produce.
    explicit EndlessAttribute(qint64 size) : m_size(size) { open(ReadOnly); }
    // Produces the header bytes, then '2' until size bytes have been given, so the start
    // attribute's value never closes. The reader can only stop by refusing the input on its own
    // size limit.
    qint64 readData(char *data, qint64 max) override
    {
        static const QByteArray head = "<?xml version=\"1.0\"?><tv><programme channel=\"x\" start=\"";
        qint64 n = 0;
        for (; n < max && m_pos < m_size; ++n, ++m_pos)
            data[n] = m_pos < head.size() ? head[m_pos] : '2';
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // Reports the end once all size bytes have been produced, so a reader that keeps reading sees
    // a finite input.
    bool atEnd() const override { return m_pos >= m_size; }

private:
    qint64 m_size;
    qint64 m_pos = 0;
};

// A guide made as it is read: programmes of long ago, each with a description of almost 64 KiB.
class LongDescriptions : public QIODevice
{
public:
    // m_left counts programmes still to emit. Each read fills m_pending until it holds at least
    // max bytes: the XML header goes before the first programme, and the closing tag goes when
    // m_left reaches zero, after which m_left is -1 and nothing more is added. With 2 programmes,
    // m_left steps 2, 1, 0, -1, giving header and programme, programme, then </tv>.
    explicit LongDescriptions(int programmes) : m_left(programmes) { open(ReadOnly); }
    qint64 readData(char *data, qint64 max) override
    {
        while (m_pending.size() < max && m_left >= 0) {
            if (m_left-- == 0) {
                m_pending += "</tv>\n";
            } else {
                if (m_pending.isEmpty() && !m_started)
                    m_pending = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
                m_started = true;
                m_pending += "<programme channel=\"old\" start=\"20000101000000\" stop=\"20000101010000\"><title>旧</title><desc>"
                    + QByteArray(60000, 'x') + "</desc></programme>\n";
            }
        }
        // Copies at most max bytes and keeps the rest for the next call, so m_pending exceeds max
        // by at most one programme of about 60 KB.
        const qint64 n = std::min<qint64>(max, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // The end is only reached once the closing tag has been produced and fully read out.
    bool atEnd() const override { return m_left < 0 && m_pending.isEmpty(); }

private:
    int m_left;
    bool m_started = false;
    QByteArray m_pending;
};

// A guide of one channel and many programmes, far more than the import hands over at a time;
// every other programme lacks its stop. Without its end when `broken`.
QByteArray longGuide(int programmes, bool broken)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                     "<channel id=\"long\"><display-name>长台</display-name></channel>\n";
    // Lies after Now, so no generated programme is dropped as old.
    const QDateTime first(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < programmes; ++i) {
        const QDateTime start = first.addSecs(600 * i);
        xml += "<programme channel=\"long\" start=\"" + start.toString(u"yyyyMMddHHmmss").toLatin1() + '"';
        if (i % 2 == 0)
            xml += " stop=\"" + start.addSecs(600).toString(u"yyyyMMddHHmmss").toLatin1() + '"';
        xml += "><title>节目" + QByteArray::number(i) + "</title></programme>\n";
    }
    return xml + (broken ? "<programme" : "</tv>\n");
}

// Builds a source record with only its address set; the address names the source an import
// replaces.
ListingsStore::Source source(const QString &address)
{
    ListingsStore::Source record;
    record.address = address;
    return record;
}

// What the reader makes of some bytes: its result and the titles it handed out.
struct ReadGuide
{
    XmltvReader::Result result;
    QStringList titles;
};

// Reads the bytes with XmltvReader from an in-memory buffer, ignores channels and collects
// programme titles in the order they are handed out.
ReadGuide readGuide(const QByteArray &bytes)
{
    ReadGuide read;
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    XmltvReader::Sink sink;
    sink.channel = [](XmltvChannel &&) {};
    sink.programme = [&](XmltvProgramme &&p) { read.titles << p.title; };
    read.result = XmltvReader().read(input, sink);
    return read;
}

// Aborts the whole run when a fixture is missing, rather than failing one row.
QByteArray fixture(const QString &name)
{
    QFile file(Fixtures + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

// ru_maxrss is the process's peak resident size, in KiB on Linux. A peak never falls, so after
// minus before measures only growth above the highest earlier use.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

class TestGuideImport : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run; init deletes and recreates the store file inside
    // it.
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;

    // Re-importing under the same source name replaces that source's programmes;
    // reimportReplacesOnlyItsSource relies on this.
    ListingsImportOutcome importFile(const QString &name, const QString &source = QStringLiteral("test"))
    {
        QFile file(Fixtures + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("fixture %s missing", qPrintable(name));
        return importListings(file, *m_store, ::source(source), Now);
    }
    // Lists titles over a time range wide enough for every stored programme, in the store's order.
    QStringList titles(const QString &channel)
    {
        QStringList list;
        for (const auto &p : m_store->programmes(channel, 0, std::numeric_limits<qint64>::max() / 2))
            list << p.title;
        return list;
    }

private slots:
    // Removes any store file left by the previous test, so each test function starts with an empty
    // guide. A failed open fails that test with the store's error text.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("guide.sqlite")));
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(QStringLiteral("guide.sqlite")));
        QString error;
        QVERIFY2(m_store->open(&error), qPrintable(error));
    }
    // Closes the store before the next init deletes its file.
    void cleanup() { m_store.reset(); }

    void times_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected"); // -1: not a time
        // A text without a zone is UTC, an offset is subtracted (08:00 at +0800 is 00:00 UTC), and
        // short forms fill from the start of the unit: a year alone is 1 January at midnight.
        QTest::newRow("no zone is UTC") << QByteArray("20261213080000") << utc("2026-12-13T08:00:00Z");
        QTest::newRow("offset") << QByteArray("20261213080000 +0800") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("negative offset") << QByteArray("20261212200000 -0500") << utc("2026-12-13T01:00:00Z");
        QTest::newRow("minutes only") << QByteArray("202612131000") << utc("2026-12-13T10:00:00Z");
        QTest::newRow("day only") << QByteArray("20261213") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("year only") << QByteArray("2026") << utc("2026-01-01T00:00:00Z");
        // A zone name follows that zone's rules on the day, so London in July is an hour ahead and
        // 12:00 is 11:00 UTC.
        QTest::newRow("zone name") << QByteArray("20260701120000 Europe/London") << utc("2026-07-01T11:00:00Z");
        QTest::newRow("UTC named") << QByteArray("20261213080000 UTC") << utc("2026-12-13T08:00:00Z");
        QTest::newRow("odd length") << QByteArray("2026121308000") << qint64(-1);
        QTest::newRow("bad month") << QByteArray("20261313080000") << qint64(-1);
        QTest::newRow("unknown zone") << QByteArray("20261213080000 Nowhere/Land") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("region name") << QByteArray("20261213080000 Asia/Shanghai") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("+HH") << QByteArray("20261213080000 +08") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("+HH:MM") << QByteArray("20261213080000 +05:30") << utc("2026-12-13T02:30:00Z");
        QTest::newRow("-HH:MM") << QByteArray("20261212223000 -02:30") << utc("2026-12-13T01:00:00Z");
        // Offsets up to ±14 hours are accepted and anything past them refused. Minutes of 60 and a
        // single hour digit are refused too.
        QTest::newRow("+14 hours") << QByteArray("20261213140000 +1400") << utc("2026-12-13T00:00:00Z");
        QTest::newRow("past +14 hours") << QByteArray("20261213080000 +1401") << qint64(-1);
        QTest::newRow("past -14 hours, HH:MM") << QByteArray("20261213080000 -14:30") << qint64(-1);
        QTest::newRow("60 minutes") << QByteArray("20261213080000 +0860") << qint64(-1);
        QTest::newRow("one hour digit") << QByteArray("20261213080000 +8") << qint64(-1);
        // POSIX TZ rule strings are refused even though a zone library could read them.
        QTest::newRow("POSIX rule") << QByteArray("20261213080000 ABC49") << qint64(-1);
        QTest::newRow("POSIX rule with summer time") << QByteArray("20261213080000 EST5EDT") << qint64(-1);
        QTest::newRow("POSIX rule in brackets") << QByteArray("20261213080000 <+08>-8") << qint64(-1);
        QTest::newRow("lower-case abbreviation") << QByteArray("20260701120000 bst") << utc("2026-07-01T11:00:00Z");
        // An abbreviation keeps its fixed offset all year, so BST in December still gives 07:00
        // UTC for 08:00.
        QTest::newRow("BST in winter too") << QByteArray("20261213080000 BST") << utc("2026-12-13T07:00:00Z");
        // Every abbreviation with the offset the README gives it.
        const QList<QPair<const char *, int>> abbreviations{
            {"UTC", 0}, {"UT", 0}, {"GMT", 0}, {"Z", 0}, {"WET", 0}, {"WEST", 60}, {"BST", 60}, {"IST", 330},
            {"CET", 60}, {"CEST", 120}, {"MET", 60}, {"MEST", 120}, {"MEZ", 60}, {"MESZ", 120}, {"EET", 120},
            {"EEST", 180}, {"MSK", 180}, {"PKT", 300}, {"ICT", 420}, {"WIB", 420}, {"CST", 480}, {"HKT", 480},
            {"SGT", 480}, {"MYT", 480}, {"PHT", 480}, {"AWST", 480}, {"JST", 540}, {"KST", 540}, {"ACST", 570},
            {"ACDT", 630}, {"AEST", 600}, {"AEDT", 660}, {"NZST", 720}, {"NZDT", 780}, {"HST", -600},
            {"AKST", -540}, {"AKDT", -480}, {"PST", -480}, {"PDT", -420}, {"MST", -420}, {"MDT", -360},
            {"CDT", -300}, {"EST", -300}, {"EDT", -240}, {"AST", -240}, {"ADT", -180}, {"NST", -210},
            {"NDT", -150}, {"BRT", -180}};
        // Each abbreviation row expects 12:00 minus its offset; for example, IST at 330 minutes
        // gives 06:30 UTC, and NST at -210 gives 15:30 UTC.
        for (const auto &[name, minutes] : abbreviations)
            QTest::addRow("%s", name) << QByteArray("20261213120000 ") + name << utc("2026-12-13T12:00:00Z") - minutes * 60;
    }
    void times()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        const auto parsed = parseXmltvTime(text);
        // value_or(-1) turns an unparsed time into -1, matching the "not a time" rows.
        QCOMPARE(parsed.value_or(-1), expected);
    }

    // A stop at or before its start: the next day's when that makes a programme of under a day
    // (the midnight after a day's last programme, written with the start's date), else skipped.
    void stopsBeforeTheirStart_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<qint64>("expected"); // the stop; 0: none; -1: the programme skipped
        // The start 23:30 at +0800 is 15:30 UTC. The stop 00:00 on the same date is earlier, so
        // the next day's midnight, 16:00 UTC, is used: a programme of half an hour.
        QTest::newRow("midnight written with the start's date") << QByteArray("20261213233000 +0800")
                                                                 << QByteArray("20261213000000 +0800")
                                                                 << utc("2026-12-13T16:00:00Z");
        QTest::newRow("an hour past midnight, the same date") << QByteArray("20261213230000 +0800")
                                                               << QByteArray("20261213010000 +0800")
                                                               << utc("2026-12-13T17:00:00Z");
        QTest::newRow("after its start, as written") << QByteArray("20261213200000 +0800")
                                                      << QByteArray("20261213220000 +0800")
                                                      << utc("2026-12-13T14:00:00Z");
        // Adding a day to an equal stop makes exactly 24 hours, which is not under a day, so the
        // programme is skipped. A stop days earlier is still before the start after one day is
        // added.
        QTest::newRow("equal to its start: a whole day, skipped") << QByteArray("20261213200000 +0800")
                                                                   << QByteArray("20261213200000 +0800") << qint64(-1);
        QTest::newRow("days before its start: skipped") << QByteArray("20261213200000 +0800")
                                                         << QByteArray("20261210210000 +0800") << qint64(-1);
        QTest::newRow("no stop") << QByteArray("20261213200000 +0800") << QByteArray() << qint64(0);
    }
    void stopsBeforeTheirStart()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, stop);
        QFETCH(qint64, expected);
        // One channel and one programme; the stop attribute is left out entirely when the row's
        // stop is empty.
        const QByteArray xml = "<tv><channel id=\"c\"><display-name>C</display-name></channel><programme channel=\"c\" start=\""
            + start + "\"" + (stop.isEmpty() ? QByteArray() : " stop=\"" + stop + "\"") + "><title>t</title></programme></tv>";
        QBuffer input;
        input.setData(xml);
        input.open(QIODevice::ReadOnly);
        QList<XmltvProgramme> read;
        XmltvReader::Sink sink;
        sink.channel = [](XmltvChannel &&) {};
        sink.programme = [&](XmltvProgramme &&p) { read << std::move(p); };
        const XmltvReader::Result result = XmltvReader().read(input, sink);
        // A skipped programme is counted in result.skipped and never reaches the sink; a missing
        // stop reads as 0 through value_or.
        QCOMPARE(result.skipped, expected < 0 ? 1 : 0);
        QCOMPARE(read.size(), expected < 0 ? 0 : 1);
        if (expected >= 0)
            QCOMPARE(read.first().stop.value_or(0), expected);
    }

    // A zone text is a name to look up, never a file to open: not by a path, relative or
    // absolute, to a copied zone file or to a named pipe (which would block the import for good).
    void zoneTextsAreNamesNotPaths_data()
    {
        // up climbs three folders before the temporary folder's absolute path, so from any
        // directory three levels below the root the relative text reaches the same file.
        QTest::addColumn<QString>("zone"); // "<dir>" stands for a temporary folder
        const QString up = QStringLiteral("../../..");
        QTest::newRow("relative, within the zone folder") << "../zoneinfo/Asia/Tokyo";
        QTest::newRow("dot segments") << "Asia/./Tokyo";
        QTest::newRow("climbing back in") << "Asia/../Asia/Tokyo";
        QTest::newRow("leading dot") << "./Asia/Tokyo";
        QTest::newRow("empty segment") << "Asia//Tokyo";
        QTest::newRow("trailing slash") << "Asia/Tokyo/";
        QTest::newRow("absolute path of a zone file") << "/usr/share/zoneinfo/Asia/Tokyo";
        QTest::newRow("copied zone file, absolute") << "<dir>/Tokyo";
        QTest::newRow("copied zone file, relative") << up + "<dir>/Tokyo";
        QTest::newRow("named pipe, absolute") << "<dir>/pipe";
        QTest::newRow("named pipe, relative") << up + "<dir>/pipe";
    }
    void zoneTextsAreNamesNotPaths()
    {
        QFETCH(QString, zone);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        // The pipe exists in every row, so any open of it would block waiting for a writer.
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // The copy is made only where the system has the zone file; without it, the copied-file
        // rows name a file that does not exist.
        if (QFile::exists(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo")))
            QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), dir.filePath(QStringLiteral("Tokyo"))));
        zone.replace(QStringLiteral("<dir>"), dir.path());
        const QByteArray text = "20261213080000 " + QFile::encodeName(zone);

        // Parses on another thread, so a blocked open cannot hang the test; the wait is capped at
        // a minute.
        auto parsing = std::async(std::launch::async, [text] { return parseXmltvTime(text); });
        if (parsing.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            // It opened the pipe: a writer that comes and goes lets it go on.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            parsing.wait();
            QFAIL("reading the time opened the named pipe");
        }
        // Every row must be refused as not a time, whether or not the path would have led to a
        // readable zone file.
        QCOMPARE(parsing.get().value_or(-1), qint64(-1));
    }

    // What the reference tool prints of a file is what the store holds.
    void agreesWithReferenceTool_data()
    {
        QTest::addColumn<QString>("file");
        // The gzip row points the tool at the uncompressed copy, so both readings cover the same
        // guide.
        QTest::addColumn<QString>("plain"); // the same file as the tool can read it
        QTest::addColumn<bool>("timesInUtc");
        QTest::newRow("UTC, missing stop") << "utc.xml" << "utc.xml" << true;
        QTest::newRow("gzip") << "utc.xml.gz" << "utc.xml" << true;
        QTest::newRow("offsets and short times") << "offsets.xml" << "offsets.xml" << false;
        QTest::newRow("entities") << "entities.xml" << "entities.xml" << true;
        QTest::newRow("whitespace") << "whitespace.xml" << "whitespace.xml" << true;
        QTest::newRow("no programmes") << "empty.xml" << "empty.xml" << true;
    }
    void agreesWithReferenceTool()
    {
        QFETCH(QString, file);
        QFETCH(QString, plain);
        QFETCH(bool, timesInUtc);
        const auto outcome = importFile(file);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TZ=UTC makes the tool print UTC times, which is how the stored starts are formatted
        // below for comparison.
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("tv_to_text"), {Fixtures + plain});
        QVERIFY2(tool.waitForFinished(60000) && tool.exitCode() == 0, "tv_to_text (xmltv-util) failed");
        QStringList expected, expectedTimes;
        // Only lines of exactly three tab-separated cells are programmes. Cell 0 begins with the
        // start as HH:MM, and cell 1 is the title, with " // " and the sub-title when there is
        // one; the stored texts are built the same way.
        for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            if (cells.size() != 3)
                continue;
            expected << cells[1];
            expectedTimes << cells[0].left(5);
        }
        QStringList stored, storedTimes;
        // The store returns programmes by channel and then time, which is why order is compared
        // only for fixtures whose file order is the same.
        for (const auto &channel : m_store->channels())
            for (const auto &p : m_store->programmes(channel.id, 0, Now * 2)) {
                stored << (p.subTitle.isEmpty() ? p.title : p.title + QStringLiteral(" // ") + p.subTitle);
                storedTimes << QDateTime::fromSecsSinceEpoch(p.start, Qt::UTC).toString(QStringLiteral("HH:mm"));
            }
        QCOMPARE(stored.size(), expected.size());
        // The import's own programme count must also match the tool's line count.
        QCOMPARE(outcome.programmes, int(expected.size()));
        if (timesInUtc) {
            // The tool prints in file order; the store by channel and time, as the fixtures are.
            QCOMPARE(stored, expected);
            QCOMPARE(storedTimes, expectedTimes);
        } else {
            stored.sort();
            expected.sort();
            QCOMPARE(stored, expected);
        }
    }

    void keepsWhatTheFileSays()
    {
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        // The channel's first display name becomes its name, and every display name is kept in
        // file order.
        const auto cctv1 = m_store->channel(QStringLiteral("cctv1.cctv.cn"));
        QVERIFY(cctv1);
        QCOMPARE(cctv1->name, QStringLiteral("CCTV-1 综合"));
        QCOMPARE(cctv1->names, (QStringList{QStringLiteral("CCTV-1 综合"), QStringLiteral("CCTV1")}));
        const auto list = m_store->programmes(QStringLiteral("cctv1.cctv.cn"), 0, Now * 2);
        QCOMPARE(list.size(), 3);
        // A missing stop is the next programme's start.
        QCOMPARE(list[1].stop.value_or(0), utc("2026-12-13T02:00:00Z"));
        QCOMPARE(list[2].desc, QStringLiteral("第一集。"));
        QCOMPARE(list[2].category, QStringLiteral("电视剧"));
        QCOMPARE(list[2].episodeNum, QStringLiteral("1"));
    }

    void chineseFirstAndBadProgrammesSkipped()
    {
        const auto outcome = importFile(QStringLiteral("languages.xml"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Two programmes are dropped, and only the skipped count reports them. Markup inside a
        // title stays as literal text, as the second title shows. The description is English
        // because the file offers no other.
        QCOMPARE(outcome.skipped, 2); // a bad start, no title
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")),
                 (QStringList{QStringLiteral("晚间新闻 中中"), QStringLiteral("<b>最后</b>")}));
        QCOMPARE(m_store->programmes(QStringLiteral("cctv1.cctv.cn"), 0, Now * 2).first().desc, QStringLiteral("English"));
    }

    // Characters whose second GBK byte is "]" or "\" among them.
    void gbkEncoding()
    {
        const auto outcome = importFile(QStringLiteral("gbk.xml"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // The GBK bytes come out as Unicode both in a programme title and in the second channel's
        // name.
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")), QStringList{QStringLiteral("沒有註解的揮灑")});
        QCOMPARE(m_store->channel(QStringLiteral("cctv5.cctv.cn"))->name, QStringLiteral("CCTV-5 体育"));
    }

    // The spellings files use for the encodings expat reads itself.
    void encodingSpellings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        const QString chinese = QStringLiteral("新闻联播");
        const QString latin = QStringLiteral("Téléjournal");
        // Builds a one-programme guide whose declaration names the encoding being tested; each row
        // then encodes the whole text, declaration included, to match that declaration.
        const auto guide = [](const QByteArray &encoding, const QString &title) {
            return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<tv><programme channel=\"c\" "
                                  "start=\"20261213000000\"><title>%2</title></programme></tv>\n")
                .arg(QString::fromLatin1(encoding), title);
        };
        for (const char *spelling : {"UTF-8", "utf-8", "utf8", "UTF8", "Utf_8"})
            QTest::addRow("%s", spelling) << guide(spelling, chinese).toUtf8() << chinese;
        for (const char *spelling : {"ISO-8859-1", "iso-8859-1", "ISO8859-1", "iso_8859-1", "latin1", "Latin-1", "l1"})
            QTest::addRow("%s", spelling) << guide(spelling, latin).toLatin1() << latin;
        for (const char *spelling : {"US-ASCII", "us-ascii", "ascii", "ASCII"})
            QTest::addRow("%s", spelling) << guide(spelling, QStringLiteral("News")).toLatin1() << QStringLiteral("News");
        // UTF-16 rows cover a byte order mark in either order under a generic name, and explicit
        // LE/BE names with no mark.
        const auto utf16 = [&](QStringConverter::Encoding encoding, QStringConverter::Flags flags, const char *declared) {
            QStringEncoder encoder(encoding, flags);
            return QByteArray(encoder.encode(guide(declared, chinese)));
        };
        QTest::newRow("UTF-16, little-endian with a mark")
            << utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom, "UTF-16") << chinese;
        QTest::newRow("UTF-16, big-endian with a mark")
            << utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom, "utf-16") << chinese;
        QTest::newRow("utf16, with a mark")
            << utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom, "utf16") << chinese;
        QTest::newRow("UTF-16LE, no mark")
            << utf16(QStringConverter::Utf16LE, QStringConverter::Flag::Default, "UTF-16LE") << chinese;
        QTest::newRow("UTF-16BE, no mark")
            << utf16(QStringConverter::Utf16BE, QStringConverter::Flag::Default, "UTF-16BE") << chinese;
        // A UTF-8 byte order mark before a declaration that uses one of the looser spellings.
        QTest::newRow("UTF-8 with a mark") << "\xef\xbb\xbf" + guide("utf8", chinese).toUtf8() << chinese;
    }
    void encodingSpellings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        const ReadGuide read = readGuide(bytes);
        QVERIFY2(read.result.ok, qPrintable(read.result.error));
        QCOMPARE(read.titles, QStringList{title});
    }

    // What follows the gzip data is taken as gzip -d (1.12) takes it: another member is read on,
    // zero padding and trailing garbage of two bytes or more are ignored, a lone byte is refused
    // and named as such.
    void gzipTail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An empty error means the bytes must read whole; otherwise it holds a fragment of the
        // expected error. One zero byte is accepted as padding, while one newline is refused as a
        // lone byte. A trailing gzip start alone is refused as truncated.
        QTest::addColumn<QString>("error"); // empty: read whole
        const QByteArray gzip = fixture(QStringLiteral("utc.xml.gz"));
        QTest::newRow("nothing") << gzip << QString();
        QTest::newRow("another member") << fixture(QStringLiteral("two-members.xml.gz")) << QString();
        QTest::newRow("four zero bytes") << gzip + QByteArray(4, '\0') << QString();
        QTest::newRow("one zero byte") << gzip + QByteArray(1, '\0') << QString();
        QTest::newRow("zeros, then garbage") << gzip + QByteArray("\0\0x", 3) << QString();
        QTest::newRow("a line of garbage") << gzip + "trailing\n" << QString();
        QTest::newRow("CR LF") << gzip + "\r\n" << QString();
        QTest::newRow("one newline") << gzip + "\n" << QStringLiteral("多出 1 个字节");
        QTest::newRow("another member's start") << gzip + "\x1f\x8b" << QStringLiteral("截断");
        QTest::newRow("another member, unknown method") << gzip + QByteArray("\x1f\x8b\x09\0\0\0\0\0\0\x03", 10)
                                                        << QStringLiteral("损坏");
    }
    void gzipTail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const ReadGuide read = readGuide(bytes);
        if (!error.isEmpty()) {
            QVERIFY(!read.result.ok);
            QVERIFY2(read.result.error.contains(error), qPrintable(read.result.error));
            return;
        }
        QVERIFY2(read.result.ok, qPrintable(read.result.error));
        // The whole reads must give the same titles as the plain utc.xml, so the two-member
        // fixture's members together hold that same guide.
        QCOMPARE(read.titles, readGuide(fixture(QStringLiteral("utc.xml"))).titles);
        QCOMPARE(read.titles.size(), 5);
    }

    // The example guides of the XMLTV project, where they are installed (or named by
    // ORVINTA_XMLTV_SAMPLES, folders separated by ":"), are read whole.
    void xmltvSampleGuides()
    {
        // Folders named by the environment are searched first, then the fixed install folders; a
        // folder that does not exist lists no files.
        QStringList folders = qEnvironmentVariable("ORVINTA_XMLTV_SAMPLES").split(u':', Qt::SkipEmptyParts);
        folders << QStringLiteral("/usr/share/doc/xmltv-util/examples") << QStringLiteral("/usr/share/doc/xmltv/examples")
                << QStringLiteral("/usr/share/doc/libxmltv-perl/examples") << QStringLiteral("/usr/share/xmltv/examples");
        QStringList files;
        for (const QString &folder : folders)
            for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.xml.gz")},
                                                                   QDir::Files, QDir::Name))
                files << file.absoluteFilePath();
        if (files.isEmpty())
            QSKIP("no XMLTV example guides on this machine");
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ReadGuide read = readGuide(file.readAll());
            QVERIFY2(read.result.ok, qPrintable(path + u' ' + read.result.error));
            // Every programme in the example guides must be accepted, not only the file as a
            // whole.
            QVERIFY2(read.result.skipped == 0, qPrintable(QStringLiteral("%1: %2 skipped").arg(path).arg(read.result.skipped)));
            // The reference tool lists the same programmes, where it reads the file at all.
            QProcess tool;
            tool.start(QStringLiteral("tv_to_text"), {path});
            // The comparison is left out for a file when the tool is missing or fails on it.
            if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
                continue;
            int listed = 0;
            for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n'))
                listed += line.split(u'\t').size() == 3;
            QCOMPARE(read.result.programmes, listed);
        }
    }

    // A broken or hostile file is refused with a reason and the guide stays as it was.
    void brokenFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // Each reason is a fragment that the error text must contain, such as the line of the
        // fault for a malformed file.
        QTest::newRow("not well formed") << "not-well-formed.xml" << "第 5 行";
        QTest::newRow("not XMLTV") << "not-xmltv.xml" << "不是 XMLTV";
        QTest::newRow("truncated gzip") << "truncated.xml.gz" << "截断";
        QTest::newRow("bad gzip") << "bad-gzip.xml.gz" << "损坏";
        QTest::newRow("billion laughs") << "billion-laughs.xml" << "实体";
        QTest::newRow("external entity") << "external-entity.xml" << "外部实体";
    }
    void brokenFilesChangeNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // A good guide is stored first, so the failed import has something it must leave
        // untouched; utc.xml holds two channels.
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        const QStringList before = titles(QStringLiteral("cctv1.cctv.cn"));
        const auto outcome = importFile(file);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")), before);
        QCOMPARE(m_store->channelCount(), 2);
    }

    void hugeAttributeIsRefusedInBoundedMemory()
    {
        const long before = peakResidentKiB();
        // 100 MiB of input. The test passes only if the import refuses it as too large while peak
        // memory grows by under 80 MiB, less than the input itself.
        EndlessAttribute input(100 * 1024 * 1024);
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("x")), Now);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(QStringLiteral("过大")), qPrintable(outcome.error));
        QVERIFY2(peakResidentKiB() - before < 80 * 1024, "the parser kept the attribute");
    }

    // The records between the reading and the storing thread stay few when their texts are long.
    void longTextsInBoundedMemory()
    {
        const long before = peakResidentKiB();
        LongDescriptions input(2000); // 120 MB of descriptions, 240 MB as Qt's strings
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("x")), Now);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Now lies long after the generated programmes, so none is stored; the memory bound checks
        // only the hand-over between reading and storing.
        QCOMPARE(m_store->programmeCount(), qint64(0)); // all too old to keep: only read and handed over
        QVERIFY2(peakResidentKiB() - before < 80 * 1024, "the long texts piled up between the threads");
    }

    void reimportReplacesOnlyItsSource()
    {
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("a")).ok);
        QVERIFY(importFile(QStringLiteral("offsets.xml"), QStringLiteral("b")).ok);
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("a")).ok);
        // Source a holds 5 programmes and b holds 3; the second import of a replaces its 5 rather
        // than adding to them, leaving 8.
        QCOMPARE(m_store->programmeCount(), qint64(5 + 3));
        QCOMPARE(m_store->source(QStringLiteral("a"))->counts.programmes, 5);
    }

    // Reading and storing run side by side: nothing is lost between them, a missing stop is
    // found in a later part of the file, and a cancelled or broken import keeps the old guide.
    void longGuide_data()
    {
        // The callback's second argument counts programmes stored so far; returning false cancels,
        // here once 3000 are stored.
        QTest::addColumn<int>("cancelAfter"); // programmes stored when the import is cancelled; 0: never
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole") << 0 << false << QString();
        QTest::newRow("cancelled") << 3000 << false << QStringLiteral("已取消");
        QTest::newRow("broken at the end") << 0 << true << QStringLiteral("第 20004 行");
    }
    void longGuide()
    {
        QFETCH(int, cancelAfter);
        QFETCH(bool, broken);
        QFETCH(QString, error);
        constexpr int Count = 20000;
        // The old guide is stored under the same source name the long guide uses, so a failed
        // replacement must keep its 5 programmes.
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("long")).ok);
        QBuffer input;
        input.setData(::longGuide(Count, broken));
        QVERIFY(input.open(QIODevice::ReadOnly));
        const auto outcome = importListings(input, *m_store, source(QStringLiteral("long")), Now,
                                            [&](qint64, int stored) { return cancelAfter == 0 || stored < cancelAfter; });
        if (!error.isEmpty()) {
            QVERIFY(!outcome.ok);
            QVERIFY2(outcome.error.contains(error), qPrintable(outcome.error));
            QCOMPARE(m_store->programmeCount(), qint64(5));
            QCOMPARE(titles(QStringLiteral("cctv1.cctv.cn")).size(), 3);
            return;
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(outcome.programmes, Count);
        QCOMPARE(m_store->programmeCount(), qint64(Count));
        const auto stored = m_store->programmes(QStringLiteral("long"), 0, std::numeric_limits<qint64>::max() / 2);
        QCOMPARE(stored.size(), Count);
        // Titles must come back in file order, and each stop must equal the next start. Even
        // programmes carry that stop in the file; odd ones take it from the next programme, which
        // may lie in a later part handed over by the reader.
        for (int i = 0; i < Count; ++i) {
            QCOMPARE(stored[i].title, QStringLiteral("节目%1").arg(i));
            if (i + 1 < Count)
                QCOMPARE(stored[i].stop.value_or(-1), stored[i + 1].start);
        }
    }

    // A big import lets the airings index go and the rebuild makes it again: a programme's other
    // airings are the same all along, and a broken big import keeps the old guide's.
    void bigImportKeepsAirings_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("whole") << false;
        QTest::newRow("broken at the end") << true;
    }
    void bigImportKeepsAirings()
    {
        QFETCH(bool, broken);
        // Programme i goes to channel long(i % 100) in ten-minute slot i / 100. The last one, i =
        // 100000, lands on long0, which the check below expects.
        constexpr int Count = 100001;
        QVERIFY(importFile(QStringLiteral("utc.xml"), QStringLiteral("a")).ok);
        // The index is built first, so the old programme's airings can be found before the big
        // import.
        QVERIFY(m_store->rebuildSearchIndex());
        const QString oldTitle = titles(QStringLiteral("cctv1.cctv.cn")).value(0);
        const qsizetype oldAirings = m_store->airings(oldTitle, 50).size();
        QVERIFY(oldAirings > 0);
        QBuffer input;
        // Every programme with its stop, over a hundred channels.
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (int c = 0; c < 100; ++c)
            xml += "<channel id=\"long" + QByteArray::number(c) + "\"><display-name>长台" + QByteArray::number(c)
                + "</display-name></channel>\n";
        for (int i = 0; i < Count; ++i) {
            const QDateTime start = QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC).addSecs(600 * (i / 100));
            xml += "<programme channel=\"long" + QByteArray::number(i % 100) + "\" start=\""
                + start.toString(u"yyyyMMddHHmmss").toLatin1() + "\" stop=\""
                + start.addSecs(600).toString(u"yyyyMMddHHmmss").toLatin1() + "\"><title>节目" + QByteArray::number(i)
                + "</title></programme>\n";
        }
        input.setData(xml + (broken ? "<programme" : "</tv>\n"));
        QVERIFY(input.open(QIODevice::ReadOnly));
        // The import succeeds exactly when the guide is not broken.
        QCOMPARE(importListings(input, *m_store, source(QStringLiteral("long")), Now).ok, !broken);
        // The first pass checks airings straight after the import; the second checks them after
        // the rebuild. Both must match the old guide's airings and show the last programme only
        // when the import succeeded.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(m_store->airings(oldTitle, 50).size(), oldAirings);
            const auto last = m_store->airings(QStringLiteral("节目%1").arg(Count - 1), 50);
            QCOMPARE(last.size(), broken ? 0 : 1);
            if (!broken)
                QCOMPARE(last.first().channel, QStringLiteral("long0"));
            QVERIFY(m_store->rebuildSearchIndex());
        }
    }

    void oldProgrammesAreDropped()
    {
        QFile file(Fixtures + QStringLiteral("utc.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 twoWeeksLater = utc("2026-12-27T00:00:00Z");
        // Two weeks past Now, every programme in utc.xml counts as old, so the import succeeds yet
        // stores nothing.
        const auto outcome = importListings(file, *m_store, source(QStringLiteral("a")), twoWeeksLater);
        QVERIFY(outcome.ok);
        QCOMPARE(m_store->programmeCount(), qint64(0));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Matches are substrings of the title, sub-title or description, and results are listed by
        // title. Latin text folds case and full width, spaces and punctuation are ignored, and the
        // query's characters must be adjacent.
        QTest::newRow("one character") << "球" << QStringList{"足球之夜"};
        QTest::newRow("two characters") << "新闻" << QStringList{"新闻联播"};
        QTest::newRow("three characters") << "足球之" << QStringList{"足球之夜"};
        QTest::newRow("whole title") << "焦点访谈" << QStringList{"焦点访谈"};
        QTest::newRow("sub-title") << "12期" << QStringList{"焦点访谈"};
        QTest::newRow("description") << "第一集" << QStringList{"电视剧"};
        QTest::newRow("latin, any case and width") << "ｎｂａ" << QStringList{"NBA 常规赛"};
        QTest::newRow("spaces and punctuation aside") << "NBA常规-赛" << QStringList{"NBA 常规赛"};
        QTest::newRow("not adjacent") << "新播" << QStringList{};
        // Quotes and OR are searched as plain text, not as query syntax, so nothing matches.
        QTest::newRow("quotes are text") << "\"新闻\" OR 足" << QStringList{};
        QTest::newRow("nothing to look for") << "，。" << QStringList{};
        // A NUL inside the query is ignored, so the remaining characters still match.
        QTest::newRow("a NUL in the query") << u"新"_qs + QChar(0) + u"闻联"_qs << QStringList{"新闻联播"};
    }
    // Invisible format characters are nothing to search, in the index and the plain scan alike.
    void formatCharactersFoldAway_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("byte order mark inside") << "新闻" << QStringList{u"新\uFEFF闻直播"_qs, u"体\u00AD育新闻"_qs};
        QTest::newRow("soft hyphen") << "体育" << QStringList{u"体\u00AD育新闻"_qs};
        QTest::newRow("zero-width space") << "天气预" << QStringList{u"天\u200B气预报"_qs};
        QTest::newRow("word joiner") << "动画" << QStringList{u"动\u2060画城"_qs};
        QTest::newRow("byte order mark first") << "晚会" << QStringList{u"\uFEFF晚会"_qs};
        QTest::newRow("in the query") << u"闻\uFEFF直"_qs << QStringList{u"新\uFEFF闻直播"_qs};
        QTest::newRow("nothing else") << u"\uFEFF\u200B"_qs << QStringList{};
    }
    void formatCharactersFoldAway()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const auto outcome = importFile(QStringLiteral("format-characters.xml"));
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // The same query runs once as a plain scan, before any index exists, and once through the
        // index after rebuildSearchIndex.
        for (bool indexed : {false, true}) {
            if (indexed)
                QVERIFY(m_store->rebuildSearchIndex());
            QCOMPARE(m_store->searchReady(), indexed);
            // (A leading byte order mark is gone from the title already, read as a mark.)
            QStringList found;
            for (const auto &p : m_store->search(query, 0, 100))
                found << QString(p.title).remove(QChar(0xFEFF));
            for (QString &title : expected)
                title.remove(QChar(0xFEFF));
            QCOMPARE(found, expected);
        }
    }

    // An index made with an earlier folding is not used: search scans until it is made again.
    void earlierFoldingIsNotUsed()
    {
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        QVERIFY(m_store->rebuildSearchIndex());
        // Closes the store so the file can be changed directly through SQLite.
        m_store.reset();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_dir.filePath(QStringLiteral("guide.sqlite"))).constData(), &db), SQLITE_OK);
        // Stores the previous fold version in the meta table, as if the index had been built with
        // an earlier folding.
        const QByteArray sql = "UPDATE meta SET value = " + QByteArray::number(SearchFoldVersion - 1) + " WHERE key = 'fold'";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // One changed row shows the 'fold' key was present to overwrite.
        QCOMPARE(sqlite3_changes(db), 1);
        sqlite3_close(db);
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(QStringLiteral("guide.sqlite")));
        QVERIFY(m_store->open());
        // With the fold version older than SearchFoldVersion, the index is not used, yet search
        // still finds the programme by scanning.
        QVERIFY(!m_store->searchReady());
        QCOMPARE(m_store->search(QStringLiteral("新闻"), 0, 10).size(), 1);
        QVERIFY(m_store->rebuildSearchIndex());
        // Reopening after the rebuild shows the current version was stored with the index.
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(QStringLiteral("guide.sqlite")));
        QVERIFY(m_store->open());
        QVERIFY(m_store->searchReady());
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QVERIFY(importFile(QStringLiteral("utc.xml")).ok);
        // Both the scan and the index must give the same titles in the same order for every query.
        for (bool indexed : {false, true}) {
            if (indexed)
                QVERIFY(m_store->rebuildSearchIndex());
            QCOMPARE(m_store->searchReady(), indexed);
            QStringList found;
            for (const auto &p : m_store->search(query, 0, 100))
                found << p.title;
            QCOMPARE(found, expected);
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestGuideImport)
#include "tst_guide_import.moc"
